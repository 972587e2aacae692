// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <optional>

namespace zask::test {

// A program's mapped top-level window on the X server named by DISPLAY,
// found by the process id Qt sets on it (_NET_WM_PID). With no window
// manager running, its position is its place on the screen.
struct ProgramWindow
{
    unsigned long id = 0; // the X window
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // Nothing while the process has no viewable top-level window; throws
    // std::runtime_error without a display.
    static std::optional<ProgramWindow> find(pid_t pid);
};

} // namespace zask::test
