// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bench/process/ServerStamps.h"

#include <sys/types.h>

#include <string>

namespace zask::bench {

// The program under test as a Wayland client of its own, its timing trace
// (zask.timing) read off its standard error. Its two ticks of each reaction,
// on CLOCK_MONOTONIC as the X server's stamps are, stand in for the server's
// stamps: "drawing" is the start tick the program used, "press" its stop
// tick. Everything else it writes goes on to this process's standard error.
// Ended, and reaped, when this object goes.
class TracedProgram final : public ServerStamps
{
public:
    explicit TracedProgram(const std::string &executable);
    ~TracedProgram() override;

    pid_t pid() const { return m_pid; }
    // The last reaction's ticks since the call before, waiting up to 100 ms
    // for one to come.
    Heard take() override;
    // The press clock and presentation lines the program wrote.
    const std::string &account() const { return m_account; }
    // How many of the targets' reports the program took, and refused.
    int targetReportsTaken() const { return m_targetReportsTaken; }
    int targetReportsRefused() const { return m_targetReportsRefused; }
    void end();

private:
    void readLines(int timeoutMs, Heard &heard);

    pid_t m_pid = -1;
    int m_trace = -1;
    std::string m_partial;
    std::string m_account;
    int m_targetReportsTaken = 0;
    int m_targetReportsRefused = 0;
};

} // namespace zask::bench
