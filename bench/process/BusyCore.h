// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

namespace zask::bench {

// A plain busy loop in a child process of its own, not pinned anywhere, for
// as long as this object lives: one of the machine's processors kept busy
// wherever the scheduler puts it.
class BusyCore
{
public:
    BusyCore();
    ~BusyCore();
    BusyCore(const BusyCore &) = delete;
    BusyCore &operator=(const BusyCore &) = delete;

private:
    pid_t m_pid = -1;
};

} // namespace zask::bench
