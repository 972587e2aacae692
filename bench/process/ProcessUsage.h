// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace zask::bench {

// What /proc tells of another process's use of the machine.
class ProcessUsage
{
public:
    explicit ProcessUsage(pid_t pid) : m_pid(pid) {}

    // Time on a CPU, all threads, in nanoseconds, from the scheduler's own
    // accounting (/proc/PID/task/*/schedstat): fine enough for a window of a
    // second or two, which the tick-grained utime and stime are not.
    std::int64_t cpuNs() const { return schedstatSum(OnCpuNs); }
    // How many times its threads were put on a CPU: its wake-ups, near enough.
    std::int64_t timeslices() const { return schedstatSum(Timeslices); }
    // utime + stime of /proc/PID/stat, all threads, in nanoseconds (at the
    // resolution of the clock tick, 10 ms).
    std::int64_t statCpuNs() const;
    // A "VmRSS"-style line of /proc/PID/status, in kB; -1 if absent.
    long statusKb(const std::string &field) const;

private:
    enum SchedstatField
    {
        OnCpuNs = 0,
        WaitingNs = 1,
        Timeslices = 2
    };
    std::int64_t schedstatSum(SchedstatField field) const;

    pid_t m_pid;
};

} // namespace zask::bench
