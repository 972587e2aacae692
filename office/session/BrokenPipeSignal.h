// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <signal.h>

namespace zask {

// SIGPIPE, which a write to an office that has closed its end of the pipe (as
// it does when the last reference goes, or when it dies) raises in the writing
// thread; the write must fail as a lost connection instead of ending the
// program.
class BrokenPipeSignal
{
public:
    // Ignores SIGPIPE from now on, as the office does for itself, unless the
    // program has a handler of its own for it.
    static void ignoreUnlessHandled();

    // Blocks SIGPIPE in this thread while it lives. The bridge's threads,
    // started while connecting, take over this mask, so their writes fail
    // quietly whatever the program does with SIGPIPE. A SIGPIPE this thread
    // earns meanwhile is taken off again before the mask is restored.
    class Block
    {
    public:
        Block();
        ~Block();
        Block(const Block &) = delete;
        Block &operator=(const Block &) = delete;

    private:
        sigset_t m_brokenPipe;
        sigset_t m_previous;
        bool m_blocked = false;
    };
};

} // namespace zask
