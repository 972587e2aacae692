// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TracedProgram.h"

#include "bench/common/MonotonicClock.h"
#include "outside/OutsideContract.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace zask::bench {

namespace {

// Whether `line` is one of the account's lines of `format` (an outside::…Line
// of flags, then a reason), read up to its reason.
bool isReasonLineOf(const std::string &line, const char *format)
{
    const std::string text = format;
    const std::string head =
        std::string(outside::TimingLinePrefix) + text.substr(0, text.find("%s")) + "%n";
    unsigned flags = 0;
    int read = 0;
    std::sscanf(line.c_str(), head.c_str(), &flags, &read);
    return read > 0;
}

} // namespace

TracedProgram::TracedProgram(const std::string &executable)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe for the program's trace");
    // Wayland only and its trace on. DISPLAY stays: the office its export
    // starts has no Wayland face on this system, and Qt goes by
    // QT_QPA_PLATFORM alone.
    std::vector<std::string> variables;
    for (char **variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("QT_LOGGING_RULES=", 0) == 0)
            continue;
        variables.push_back(entry);
    }
    variables.push_back("QT_QPA_PLATFORM=wayland");
    variables.push_back(std::string("QT_LOGGING_RULES=") + outside::TimingRule);
    std::vector<char *> environment;
    for (std::string &entry : variables)
        environment.push_back(entry.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    char *const arguments[] = {const_cast<char *>(executable.c_str()), nullptr};
    const int status =
        ::posix_spawn(&m_pid, executable.c_str(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (status != 0) {
        ::close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + executable);
    }
    m_trace = pipeEnds[0];
}

TracedProgram::~TracedProgram()
{
    end();
    if (m_trace >= 0)
        ::close(m_trace);
}

void TracedProgram::end()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // Drained meanwhile, so a full pipe cannot hold the program up.
    Heard ignored;
    for (int i = 0; i < 50; ++i) {
        readLines(100, ignored);
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void TracedProgram::readLines(int timeoutMs, Heard &heard)
{
    static const std::string reactionLine =
        std::string(outside::TimingLinePrefix) + outside::ReactionTicksLine;
    const std::int64_t deadline = monotonicNs() + std::int64_t(timeoutMs) * Millisecond;
    for (;;) {
        const int left = int(std::max<std::int64_t>(0, (deadline - monotonicNs()) / Millisecond));
        pollfd wait{m_trace, POLLIN, 0};
        const int ready = ::poll(&wait, 1, heard.press ? 0 : left);
        if (ready <= 0)
            return;
        char buffer[4096];
        const ssize_t got = ::read(m_trace, buffer, sizeof buffer);
        if (got <= 0)
            return;
        m_partial.append(buffer, std::size_t(got));
        std::size_t end;
        while ((end = m_partial.find('\n')) != std::string::npos) {
            const std::string line = m_partial.substr(0, end + 1);
            m_partial.erase(0, end + 1);
            unsigned start = 0, stop = 0;
            if (std::sscanf(line.c_str(), reactionLine.c_str(), &start, &stop) == 2) {
                heard.drawing = start;
                heard.press = stop;
                continue;
            }
            if (isReasonLineOf(line, outside::TargetPresentationTakenLine))
                ++m_targetReportsTaken;
            else if (isReasonLineOf(line, outside::TargetPresentationRefusedLine))
                ++m_targetReportsRefused;
            if (line.rfind(outside::TimingLinePrefix, 0) == 0) {
                if (m_account.find(line) == std::string::npos)
                    m_account += line;
                continue;
            }
            std::fputs(line.c_str(), stderr);
        }
    }
}

ServerStamps::Heard TracedProgram::take()
{
    Heard heard;
    if (m_pid > 0)
        readLines(100, heard);
    return heard;
}

} // namespace zask::bench
