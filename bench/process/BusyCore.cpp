// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BusyCore.h"

#include <csignal>
#include <cstdint>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace zask::bench {

BusyCore::BusyCore()
{
    m_pid = ::fork();
    // The child never leaves this loop, so nothing after the fork runs in it; only the
    // destructor's SIGKILL ends it.
    if (m_pid == 0) {
        // Volatile makes every store happen, so the compiler cannot drop the loop.
        volatile std::uint64_t spins = 0;
        for (;;)
            spins = spins + 1;
    }
    if (m_pid < 0)
        throw std::runtime_error("cannot fork the busy loop");
}

BusyCore::~BusyCore()
{
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

} // namespace zask::bench
