// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecordingTickCounter.h"

#include "MonotonicClock.h"

namespace zask::bench {

// Takes one clock reading and uses it twice: kept in nanoseconds, returned in whole milliseconds,
// so 1,999,999 ns gives tick 1.
quint32 RecordingTickCounter::now()
{
    const std::int64_t ns = monotonicNs();
    m_readingsNs.push_back(ns);
    if (afterReading)
        afterReading();
    // The tick wraps to 0 after 2^32 ms, about 49.7 days.
    return quint32(std::uint64_t(ns / 1'000'000));
}

} // namespace zask::bench
