// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BrokenPipeSignal.h"

#include <pthread.h>

namespace zask {

// Keeps a write to a closed pipe from ending the program: for the whole process by ignoring
// SIGPIPE, and for one thread by blocking it during a Block's life.
void BrokenPipeSignal::ignoreUnlessHandled()
{
    struct sigaction current
    {
    };
    // With SA_SIGINFO the handler is in sa_sigaction, so sa_handler alone would not tell.
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        !(current.sa_flags & SA_SIGINFO)) {
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, nullptr);
    }
}

BrokenPipeSignal::Block::Block()
{
    sigemptyset(&m_brokenPipe);
    sigaddset(&m_brokenPipe, SIGPIPE);
    m_blocked = ::pthread_sigmask(SIG_BLOCK, &m_brokenPipe, &m_previous) == 0;
}

BrokenPipeSignal::Block::~Block()
{
    if (!m_blocked)
        return;
    sigset_t pending;
    // Unblocking would deliver a pending SIGPIPE, so it is taken first. If the signal was blocked
    // before this Block, it stays pending for whoever blocked it.
    if (!sigismember(&m_previous, SIGPIPE) && ::sigpending(&pending) == 0 &&
        sigismember(&pending, SIGPIPE)) {
        // A zero timeout makes this a poll that cannot hang.
        const timespec now{};
        ::sigtimedwait(&m_brokenPipe, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace zask
