// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/MonotonicClock.h"

#include <cstdint>
#include <ctime>

namespace zask::bench {

// Every figure of the benchmarks is taken on CLOCK_MONOTONIC in nanoseconds,
// the clock the program's own ticks come from, so readings taken in different
// threads and processes can be subtracted from one another.
inline constexpr std::int64_t Millisecond = 1'000'000;
inline constexpr std::int64_t Second = 1'000 * Millisecond;

using zask::monotonicNs;

inline void sleepUntilNs(std::int64_t deadline)
{
    timespec at{};
    at.tv_sec = time_t(deadline / 1'000'000'000);
    at.tv_nsec = long(deadline % 1'000'000'000);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

inline void sleepForNs(std::int64_t span)
{
    sleepUntilNs(monotonicNs() + span);
}

inline double nsToMs(std::int64_t ns)
{
    return double(ns) / 1e6;
}

} // namespace zask::bench
