// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PixelWait.h"

#include "MainLoopWait.h"

#include <QCoreApplication>
#include <QTimer>

#include <thread>

namespace zask::bench {

// Runs the watcher on a second thread while the calling thread stays in its event loop. The second
// thread stores the result and then releases the loop.
std::optional<std::int64_t> watchWhileLoopRuns(const PixelWatcher &watcher,
                                               const PixelWatcher::ColourTest &wanted,
                                               const std::function<void()> &thenInLoop)
{
    MainLoopWait wait;
    std::optional<std::int64_t> seen;
    std::thread watching([&] {
        seen = watcher.waitFor(wanted, WatchTimeoutNs);
        wait.release();
    });
    if (thenInLoop)
        QTimer::singleShot(0, QCoreApplication::instance(), thenInLoop);
    // 3000 ms against the watcher's 2000, so the watcher's own time-out normally ends the loop
    // first.
    wait.run(int(WatchTimeoutNs / 1'000'000) + 1000);
    // Joined before the result is read, since the thread writes to locals of this function.
    watching.join();
    return seen;
}

} // namespace zask::bench
