// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ChildProgram.h"

#include "bench/common/MonotonicClock.h"

#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zask::bench {

ChildProgram::ChildProgram(const std::string &executable)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    char *const arguments[] = {const_cast<char *>(executable.c_str()), nullptr};
    const int failed =
        ::posix_spawn(&m_pid, executable.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        m_pid = -1;
        throw std::runtime_error("cannot start " + executable);
    }
}

ChildProgram::~ChildProgram()
{
    end();
}

void ChildProgram::end()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // A program stuck past a few seconds is killed outright.
    for (int waited = 0; waited < 300; ++waited) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != 0) {
            m_pid = -1;
            return;
        }
        sleepForNs(10'000'000);
    }
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

} // namespace zask::bench
