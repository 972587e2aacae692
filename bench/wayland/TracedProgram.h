// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TimingAccount.h"
#include "bench/process/ProgramUnderTest.h"
#include "bench/process/ServerStamps.h"

#include <string>

namespace zask::bench {

// The program under test as a Wayland client of its own, its timing account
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

    ProgramUnderTest &program() { return m_program; }
    pid_t pid() const { return m_program.pid(); }
    // The last reaction's ticks since the call before, waiting up to 100 ms
    // for one to come.
    Heard take() override;
    // The account's lines the program wrote so far.
    const test::TimingAccount &account() const { return m_account; }
    void end();

private:
    void readLines(int timeoutMs, Heard &heard);

    ProgramUnderTest m_program;
    std::string m_partial;
    test::TimingAccount m_account;
};

} // namespace zask::bench
