// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "SpawnedProcess.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zask::bench {

// A compositing window manager on the X server named by DISPLAY, run as a
// process of its own for as long as this object lives: GNOME's mutter, KDE's
// kwin_x11 or Xfce's xfwm4, each with compositing on and none of the user's
// settings (it takes this process's home, which PrivateHome makes a fresh
// one, and mutter's settings stay in memory). Its output goes to standard
// error, as the program's does.
class CompositingManager
{
public:
    // Nothing but these three is known.
    static bool isKnown(const std::string &name);

    // Starts it and waits up to `timeoutNs` until it manages the screen and
    // holds the screen's compositing selection; throws std::runtime_error
    // when it does not.
    CompositingManager(const std::string &name, std::int64_t timeoutNs);

    const std::string &name() const { return m_name; }
    // Its version as it tells it, or empty.
    const std::string &version() const { return m_version; }
    // Its command line, for a row's last cell.
    const std::string &commandLine() const { return m_commandLine; }

private:
    std::string m_name;
    std::string m_version;
    std::string m_commandLine;
    std::unique_ptr<test::SpawnedProcess> m_process;
};

} // namespace zask::bench
