// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProcessUsage.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace zask::bench {

namespace {

// Reads another process's CPU time, timeslices and memory figures from /proc, opening the files
// anew on each call. The CPU and timeslice figures are running totals, so a caller measures a
// window by subtracting two readings, and -1 stands for a reading that could not be taken.
std::string procPath(pid_t pid, const std::string &rest)
{
    return "/proc/" + std::to_string(pid) + "/" + rest;
}

} // namespace

std::int64_t ProcessUsage::schedstatSum(SchedstatField field) const
{
    std::int64_t total = 0;
    DIR *tasks = ::opendir(procPath(m_pid, "task").c_str());
    if (!tasks)
        return -1;
    while (const dirent *entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(
            procPath(m_pid, "task/" + std::string(entry->d_name) + "/schedstat"));
        std::int64_t values[3] = {};
        // A thread that ends between the listing and this read adds nothing; threads already gone
        // are not listed, so their share drops out of the sum.
        if (schedstat >> values[0] >> values[1] >> values[2])
            total += values[field];
    }
    ::closedir(tasks);
    return total;
}

std::int64_t ProcessUsage::statCpuNs() const
{
    std::ifstream stat(procPath(m_pid, "stat"));
    std::string line;
    std::getline(stat, line);
    // The command name may hold spaces and parentheses; the fields after it
    // start past the last ')'.
    const auto nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
        values.push_back(value);
    // Field 3 (state) is values[0]; utime and stime are fields 14 and 15.
    if (values.size() < 13)
        return -1;
    // At 100 ticks a second, 250 ticks give 250 * 1'000'000'000 / 100 = 2'500'000'000 ns;
    // multiplying before dividing keeps the part below a second.
    const std::int64_t ticks = std::stoll(values[11]) + std::stoll(values[12]);
    return ticks * 1'000'000'000 / ::sysconf(_SC_CLK_TCK);
}

long ProcessUsage::statusKb(const std::string &field) const
{
    std::ifstream status(procPath(m_pid, "status"));
    for (std::string line; std::getline(status, line);) {
        // The colon stops a field from matching a longer name that begins the same way. stol skips
        // the padding and stops at the unit, so "VmRSS:    1234 kB" gives 1234.
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

} // namespace zask::bench
