// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ProgramWindow.h"
#include "SpawnedProcess.h"
#include "bench/common/MonotonicClock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace zask::bench {

// The program under test, started as a process of its own with this one's
// environment (and so its DISPLAY), and the wait for its window: every
// outside benchmark starts it here. Its standard output goes where its
// standard error goes, this process's standard error unless `options` say
// otherwise, which keeps this benchmark's standard output for the table.
// Ended, and reaped, when this object goes.
class ProgramUnderTest
{
public:
    explicit ProgramUnderTest(const std::string &executable,
                              const test::SpawnedProcess::Options &options = {});

    test::SpawnedProcess &process() { return m_process; }
    pid_t pid() const { return m_process.pid(); }

    // Asks `up` every 10 ms, for at most `timeoutNs`, until it gives the
    // window as the benchmark knows it, and gives that; `up` may wait
    // itself. Throws std::runtime_error saying the window never came up,
    // with what `seen` says was there instead, or that the program ended.
    template <typename Up>
    auto waitForWindow(Up up, const std::function<std::string()> &seen,
                       std::int64_t timeoutNs = 20 * Second) -> decltype(up())
    {
        const std::int64_t deadline = monotonicNs() + timeoutNs;
        for (;;) {
            if (auto window = up())
                return window;
            if (!m_process.isRunning() || monotonicNs() > deadline)
                throw std::runtime_error(neverCameUp(seen()));
            sleepForNs(10 * Millisecond);
        }
    }

    // Its top-level window on the X server, found by its process id.
    test::ProgramWindow waitForXWindow(std::int64_t timeoutNs = 20 * Second);

private:
    std::string neverCameUp(const std::string &seen);

    test::SpawnedProcess m_process;
};

} // namespace zask::bench
