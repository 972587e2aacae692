// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ChildProgram.h"

#include "bench/common/MonotonicClock.h"

#include <csignal>
#include <cstring>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zask::bench {

ChildProgram::ChildProgram(const std::string &executable)
{
    // No overrides, so the child gets exactly this process's environment; the path is used as
    // given, without a PATH search.
    spawn({executable}, {}, false);
}

ChildProgram::ChildProgram(const std::vector<std::string> &command,
                           const std::vector<std::string> &environment)
{
    spawn(command, environment, true);
}

void ChildProgram::spawn(const std::vector<std::string> &command,
                         const std::vector<std::string> &environment, bool searchPath)
{
    // These pointers borrow the strings in the caller's vectors, which outlive the spawn call;
    // both arrays must end in a null pointer.
    std::vector<char *> arguments;
    for (const std::string &argument : command)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);
    // A name set here stands in for the one inherited.
    std::vector<char *> variables;
    for (const std::string &variable : environment)
        variables.push_back(const_cast<char *>(variable.c_str()));
    for (char **inherited = environ; *inherited; ++inherited) {
        // The "=" is compared along with the name: an inherited DISPLAY=:0 gives way to
        // DISPLAY=:9, but not to DISPLAYS=x.
        const std::string_view name(*inherited, std::strcspn(*inherited, "="));
        bool overridden = false;
        for (const std::string &variable : environment)
            overridden =
                overridden || variable.compare(0, name.size() + 1, std::string(name) + "=") == 0;
        if (!overridden)
            variables.push_back(*inherited);
    }
    variables.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // Failure comes back as a nonzero error number, and the pid is then unspecified, hence the
    // reset to -1 below.
    const int failed = (searchPath ? ::posix_spawnp : ::posix_spawn)(
        &m_pid, arguments.front(), &actions, nullptr, arguments.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        m_pid = -1;
        throw std::runtime_error("cannot start " + command.front());
    }
}

ChildProgram::~ChildProgram()
{
    end();
}

void ChildProgram::end()
{
    // Makes a second call harmless, such as the destructor's after an explicit end(); kill() with
    // -1 would signal every process it may reach.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // A program stuck past a few seconds is killed outright.
    for (int waited = 0; waited < 300; ++waited) {
        int status = 0;
        // Zero means still running; the child's pid means reaped, and an error also ends the wait.
        if (::waitpid(m_pid, &status, WNOHANG) != 0) {
            m_pid = -1;
            return;
        }
        // 300 rounds of 10 ms give the program about 3 s before SIGKILL.
        sleepForNs(10'000'000);
    }
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

} // namespace zask::bench
