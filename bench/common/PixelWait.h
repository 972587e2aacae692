// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "PixelWatcher.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zask::bench {

// How long a benchmark waits for the target to come or go before it counts
// the trial as failed.
constexpr std::int64_t WatchTimeoutNs = 2'000'000'000;

// Waits, with the main thread's event loop running, until the watched pixel
// passes the test, and runs `thenInLoop` from the loop once the watching has
// begun. The time the pixel was seen, or nothing on time-out.
std::optional<std::int64_t> watchWhileLoopRuns(const PixelWatcher &watcher,
                                               const PixelWatcher::ColourTest &wanted,
                                               const std::function<void()> &thenInLoop = {});

} // namespace zask::bench
