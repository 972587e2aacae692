// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SpawnedProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with posix_spawnp, its environment and standard streams arranged beforehand,
// and keeps track of it until it is reaped. m_pid is positive only while there is a child still to
// be collected: isRunning() or wait(), whichever collects it, leaves the status in m_status and
// sets m_pid to -1. end() and the destructor build on these two, so ending twice is harmless and
// gives the same status again.
extern char **environ;

namespace zask::test {

namespace {

std::vector<std::string> environmentWith(const std::vector<std::string> &changes)
{
    std::vector<std::string> result;
    for (char **variable = environ; *variable; ++variable)
        result.emplace_back(*variable);
    for (const std::string &change : changes) {
        // For "LANG=C" the name is "LANG"; without a '=' the whole change is the name. Old entries
        // go before the new one is added, so the last change of a name wins.
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(result, [&](const std::string &variable) {
            // The '=' is part of the comparison, so a change of LANG leaves LANGUAGE alone.
            return variable.compare(0, name.size() + 1, name + '=') == 0;
        });
        if (change.find('=') != std::string::npos)
            result.push_back(change);
    }
    return result;
}

// The pointers borrow the strings' own buffers, so the vector must outlive them and stay
// unchanged. The null at the end closes the array, as argv and envp require.
std::vector<char *> pointersTo(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    for (std::string &string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

void sleepMs(long ms)
{
    timespec span{ms / 1000, (ms % 1000) * 1'000'000};
    // nanosleep writes the time left back into span, so after a signal the wait goes on instead of
    // starting over.
    while (::nanosleep(&span, &span) != 0 && errno == EINTR) {
    }
}

} // namespace

SpawnedProcess::SpawnedProcess(const std::vector<std::string> &arguments, const Options &options)
{
    std::vector<std::string> argumentStrings = arguments;
    std::vector<std::string> environment = environmentWith(options.environment);
    std::vector<char *> argv = pointersTo(argumentStrings);
    std::vector<char *> envp = pointersTo(environment);

    int outputEnds[2] = {-1, -1};
    int errorEnds[2] = {-1, -1};
    // Close-on-exec keeps these descriptors out of the child; the copies that dup2 makes below do
    // not inherit the flag and stay open there.
    if ((options.readOutput && ::pipe2(outputEnds, O_CLOEXEC) != 0) ||
        (options.readErrorOutput && ::pipe2(errorEnds, O_CLOEXEC) != 0)) {
        // The first pipe may be open already when the second fails; -1 marks the ends that were
        // not made.
        for (int end : {outputEnds[0], outputEnds[1], errorEnds[0], errorEnds[1]}) {
            if (end >= 0)
                ::close(end);
        }
        throw std::runtime_error("cannot make a pipe for " + arguments.front());
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.readErrorOutput)
        posix_spawn_file_actions_adddup2(&actions, errorEnds[1], STDERR_FILENO);
    else if (!options.logFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.logFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
    // The actions run in the order they were added. Standard error is in place by now, so without
    // readOutput standard output is copied from its final target, be it the log file or the pipe.
    if (options.readOutput)
        posix_spawn_file_actions_adddup2(&actions, outputEnds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // The error number is the return value here, not errno.
    const int failed = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write ends, or a read would never reach the end of the output after
    // the child has gone.
    for (int writeEnd : {outputEnds[1], errorEnds[1]}) {
        if (writeEnd >= 0)
            ::close(writeEnd);
    }
    m_output = outputEnds[0];
    m_errorOutput = errorEnds[0];
    if (failed) {
        m_pid = -1;
        // The destructor does not run for a constructor that throws, so the read ends are closed
        // here.
        for (int *readEnd : {&m_output, &m_errorOutput}) {
            if (*readEnd >= 0)
                ::close(*readEnd);
            *readEnd = -1;
        }
        throw std::runtime_error("cannot start " + arguments.front() + ": " +
                                 std::strerror(failed));
    }
}

SpawnedProcess::~SpawnedProcess()
{
    end();
    for (int readEnd : {m_output, m_errorOutput}) {
        if (readEnd >= 0)
            ::close(readEnd);
    }
}

bool SpawnedProcess::isRunning()
{
    if (m_pid <= 0)
        return false;
    // 0 means the child is still running. After any other answer there is nothing left to wait
    // for, and the id may be given to another process, so it is forgotten.
    if (::waitpid(m_pid, &m_status, WNOHANG) == 0)
        return true;
    m_pid = -1;
    return false;
}

void SpawnedProcess::askToEnd()
{
    // Checked first, because kill() with -1 would signal every process this one is allowed to
    // signal.
    if (isRunning())
        ::kill(m_pid, SIGTERM);
}

int SpawnedProcess::end()
{
    if (!isRunning())
        return m_status;
    ::kill(m_pid, SIGTERM);
    // One stuck past a few seconds is killed outright.
    for (int waited = 0; waited < 500; ++waited) {
        if (!isRunning())
            return m_status;
        // 500 rounds of 10 ms make about 5 seconds.
        sleepMs(10);
    }
    ::kill(m_pid, SIGKILL);
    return wait();
}

int SpawnedProcess::wait()
{
    if (m_pid > 0) {
        while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    return m_status;
}

std::string SpawnedProcess::readAll(const std::vector<std::string> &arguments,
                                    const std::vector<std::string> &environment)
{
    SpawnedProcess process(arguments, Options{environment, true, "/dev/null"});
    std::string text;
    char buffer[4096];
    for (;;) {
        // The output is read to its end before wait(): a child that writes more than the pipe
        // holds would block and never exit.
        const ssize_t got = ::read(process.output(), buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, std::size_t(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    const int status = process.wait();
    // Death by a signal counts as failure too, not only a nonzero exit status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments.front() + " failed");
    return text;
}

} // namespace zask::test
