// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace zask::bench {

// The program's top-level window as the X server knows it: found by the
// process id Qt sets on it, placed where the program put it (no window
// manager runs). All the benchmarks know of the program's looks is learnt
// from here and from the screen, save the export button's place.
struct ProgramWindow
{
    unsigned long id = 0; // X window id
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // The mapped window of `pid`, waiting for it up to `timeoutNs`.
    static std::optional<ProgramWindow> waitFor(pid_t pid, std::int64_t timeoutNs);

    // The export button, the toolbar's first, at the window's top left, in
    // the band over the client area.
    static constexpr int ExportButtonLeft = 20;
    static constexpr int ExportButtonTop = 14;
    static constexpr int BandHeight = 29;
    int exportButtonX() const { return x + ExportButtonLeft; }
    int exportButtonY() const { return y + ExportButtonTop; }
};

} // namespace zask::bench
