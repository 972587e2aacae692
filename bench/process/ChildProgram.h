// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zask::bench {

// The program under test, run as a process of its own with this one's
// environment (and so its DISPLAY). Its standard output goes to standard
// error, which keeps this benchmark's standard output for the table.
// Ended, and reaped, when this object goes.
class ChildProgram
{
public:
    explicit ChildProgram(const std::string &executable);
    // `command`'s first word found on PATH; `environment` holds NAME=VALUE
    // pairs set for it alone.
    ChildProgram(const std::vector<std::string> &command,
                 const std::vector<std::string> &environment);
    ~ChildProgram();
    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;

    pid_t pid() const { return m_pid; }
    // Asks it to end, and waits for it.
    void end();

private:
    void spawn(const std::vector<std::string> &command, const std::vector<std::string> &environment,
               bool searchPath);

    pid_t m_pid = -1;
};

} // namespace zask::bench
