// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <ctime>

namespace zask {

// Now on CLOCK_MONOTONIC, in nanoseconds: the clock of the program's ticks
// and of the X server's time stamps, so the program's timer, the tests and
// the benchmarks, each in a process of its own, read the same time.
inline std::int64_t monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace zask
