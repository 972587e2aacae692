// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "MonotonicClock.h"

#include <cstdint>

namespace zask::bench {

// The reaction time the benchmarks press after for trial `trial`: a spread of
// plausible ones, 150-350 ms, with sub-millisecond parts so the press falls at
// every phase of the millisecond tick. Every outside row presses after it,
// so the rows' figures are taken over the same reactions.
inline std::int64_t reactionNs(int trial)
{
    return 150 * Millisecond + std::int64_t(trial * 37 % 200) * Millisecond +
           std::int64_t(trial * 137 % 1000) * 1'000;
}

} // namespace zask::bench
