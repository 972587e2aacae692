// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace zask::test {

// What this process holds, as the kernel counts it.
class ProcessCensus
{
public:
    // Entries of /proc/self/task and /proc/self/fd.
    static int threadCount();
    static int descriptorCount();
    // The names of this process's threads, for telling which one is extra.
    static QStringList threadNames();

    // Children of this process that have ended and not been collected.
    static std::vector<pid_t> zombieChildren();

    // The thread and descriptor counts once they have stayed the same for
    // the steady time, or what they are when they still change at the
    // deadline. Threads of a bridge to the office end a while after its last
    // use, not at once.
    static std::pair<int, int> settledCounts(std::chrono::milliseconds steady,
                                             std::chrono::milliseconds longest);
};

} // namespace zask::test
