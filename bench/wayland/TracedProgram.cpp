// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TracedProgram.h"

#include "bench/common/MonotonicClock.h"
#include "outside/OutsideContract.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace zask::bench {

// Wayland only and its account on. DISPLAY stays: the office its export
// starts has no Wayland face on this system, and Qt goes by QT_QPA_PLATFORM
// alone.
TracedProgram::TracedProgram(const std::string &executable)
    : m_program(executable, test::SpawnedProcess::Options{
                                {"QT_QPA_PLATFORM=wayland",
                                 std::string("QT_LOGGING_RULES=") + outside::TimingRule},
                                false,
                                std::string(),
                                true})
{
}

// Runs end() again even after an explicit call, so end() has to bear being repeated.
TracedProgram::~TracedProgram()
{
    end();
}

// The ticks read while waiting are dropped, but the lines themselves still go into m_account, so
// the account can be read after this call.
void TracedProgram::end()
{
    test::SpawnedProcess &process = m_program.process();
    process.askToEnd();
    // Drained meanwhile, so a full pipe cannot hold the program up.
    Heard ignored;
    for (int i = 0; i < 50 && process.isRunning(); ++i)
        readLines(100, ignored);
    process.end();
}

// Returns when the time is up, the pipe closes or a read fails. Once a reaction has been found, it
// takes only what is already waiting; a later reaction in that overwrites the earlier one.
void TracedProgram::readLines(int timeoutMs, Heard &heard)
{
    const int trace = m_program.process().errorOutput();
    const std::int64_t deadline = monotonicNs() + std::int64_t(timeoutMs) * Millisecond;
    for (;;) {
        // Held at 0 because poll takes a negative timeout as no limit and could block for good.
        const int left = int(std::max<std::int64_t>(0, (deadline - monotonicNs()) / Millisecond));
        pollfd wait{trace, POLLIN, 0};
        const int ready = ::poll(&wait, 1, heard.press ? 0 : left);
        if (ready <= 0)
            return;
        char buffer[4096];
        const ssize_t got = ::read(trace, buffer, sizeof buffer);
        if (got <= 0)
            return;
        // A read may stop in the middle of a line; the rest stays in m_partial for the next read
        // or call.
        m_partial.append(buffer, std::size_t(got));
        std::size_t end;
        while ((end = m_partial.find('\n')) != std::string::npos) {
            const std::string line = m_partial.substr(0, end + 1);
            m_partial.erase(0, end + 1);
            if (!m_account.add(line)) {
                std::fputs(line.c_str(), stderr);
                continue;
            }
            const auto ticks = test::TimingAccount::valuesIn(line, outside::ReactionTicksLine);
            if (ticks && ticks->size() == 2) {
                // Cut to 32 bits like the X server's stamps: 4294967297 becomes 1 where unsigned
                // long has 64 bits.
                heard.drawing = std::uint32_t(std::strtoul((*ticks)[0].c_str(), nullptr, 10));
                heard.press = std::uint32_t(std::strtoul((*ticks)[1].c_str(), nullptr, 10));
            }
        }
    }
}

// Both stamps come from one line, so they are either both set or both empty.
ServerStamps::Heard TracedProgram::take()
{
    Heard heard;
    if (m_program.process().isRunning())
        readLines(100, heard);
    return heard;
}

} // namespace zask::bench
