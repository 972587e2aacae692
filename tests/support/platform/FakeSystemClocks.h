// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/SystemClocks.h"

#include <functional>
#include <map>
#include <optional>

namespace zask::test {

// System clocks that stand until a test moves them: the monotonic one at
// `monotonicNs` (or wherever `followMonotonic` says), every other one at its
// offset from it, far from it unless a test sets one; no coarse clock unless a
// test gives it a resolution. With `advanceNs`, all
// of them move on by that much after each reading, as for a thread
// preempted between two readings.
class FakeSystemClocks final : public SystemClocks
{
public:
    qint64 nanoseconds(SystemClock clock) override
    {
        const qint64 monotonic = followMonotonic ? followMonotonic() : monotonicNs;
        ++readings;
        monotonicNs += advanceNs;
        return monotonic + offsetNs[clock];
    }
    std::optional<qint64> coarseMonotonicResolutionNs() override { return coarseResolutionNs; }

    qint64 monotonicNs = 5000LL * 1000000;
    std::function<qint64()> followMonotonic;
    qint64 advanceNs = 0;
    std::map<SystemClock, qint64> offsetNs{
        {SystemClock::Monotonic, 0},
        // A wall clock in 2026, and the other two an hour and a day apart.
        {SystemClock::Realtime, 1781000000LL * 1000000000},
        {SystemClock::MonotonicRaw, 3600LL * 1000000000},
        {SystemClock::Boottime, 86400LL * 1000000000},
    };
    int readings = 0;
    // No coarse clock unless a test gives it one.
    std::optional<qint64> coarseResolutionNs;
};

} // namespace zask::test
