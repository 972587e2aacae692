// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "outside/OutsideContract.h"

#include <sys/types.h>

#include <optional>

namespace zask::test {

// A program's mapped top-level window on the X server named by DISPLAY,
// found by the process id Qt sets on it (_NET_WM_PID), also inside the frame
// a window manager gives it. Its position is its place on the screen. All
// that tests and benchmarks know of the program's looks from outside is
// learnt from here and from the screen, save what outside/OutsideContract.h
// says.
struct ProgramWindow
{
    unsigned long id = 0; // the X window
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // Nothing while the process has no viewable top-level window; throws
    // std::runtime_error without a display. Tool tips and boxes are
    // override-redirect windows of the same process and never found.
    static std::optional<ProgramWindow> find(pid_t pid);

    // A point on the export button, the toolbar's first, at the window's
    // top left, in the band over the client area.
    int exportButtonX() const { return x + outside::ExportButtonX; }
    int exportButtonY() const { return y + outside::ExportButtonY; }
};

} // namespace zask::test
