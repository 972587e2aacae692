// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QEventLoop>

namespace zask::bench {

// Runs the main thread's event loop until another thread says it is done, so
// the program under test meanwhile sleeps in its loop exactly as it would
// with nobody watching: no polling timer of ours wakes it.
class MainLoopWait
{
public:
    // From any thread; a release before run() ends the next run() at once.
    void release();
    // False if the time ran out first.
    bool run(int timeoutMs);

private:
    QEventLoop m_loop;
    bool m_released = false;
};

// Lets the event loop run for a while, as the program's idle time between
// two user actions.
void runEventLoopFor(int milliseconds);

} // namespace zask::bench
