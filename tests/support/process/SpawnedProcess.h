// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zask::test {

// A program run as a process of its own, for the tests and the benchmarks
// alike (the program under test, a compositing window manager, a sound
// server and its recorder): this process's environment with some variables
// set or removed, its standard input /dev/null. Ended with SIGTERM (SIGKILL
// after a few seconds), and reaped, when this object goes.
class SpawnedProcess
{
public:
    struct Options
    {
        // NAME=value to set, or NAME alone to remove.
        std::vector<std::string> environment;
        // Its standard output on a pipe to read (output()); otherwise it
        // goes where its standard error goes.
        bool readOutput = false;
        // Its standard error appended to this file; this process's own
        // standard error when empty.
        std::string logFile;
        // Its standard error on a pipe to read (errorOutput()) instead.
        bool readErrorOutput = false;
    };

    // Throws std::runtime_error when it cannot be started.
    SpawnedProcess(const std::vector<std::string> &arguments, const Options &options);
    ~SpawnedProcess();
    SpawnedProcess(const SpawnedProcess &) = delete;
    SpawnedProcess &operator=(const SpawnedProcess &) = delete;

    pid_t pid() const { return m_pid; }
    // The read end of its standard output, with readOutput; -1 otherwise.
    int output() const { return m_output; }
    // The read end of its standard error, with readErrorOutput; -1 otherwise.
    int errorOutput() const { return m_errorOutput; }
    bool isRunning();
    // Sends it SIGTERM, and returns at once.
    void askToEnd();
    // Asks it to end and waits for it; its exit status as waitpid gives it.
    int end();
    // Waits for it to end by itself; its exit status as waitpid gives it.
    int wait();

    // Runs a program to its end and returns what it wrote to standard output,
    // its standard error to /dev/null; throws std::runtime_error when it
    // fails.
    static std::string readAll(const std::vector<std::string> &arguments,
                               const std::vector<std::string> &environment);

private:
    pid_t m_pid = -1;
    int m_output = -1;
    int m_errorOutput = -1;
    int m_status = 0;
};

} // namespace zask::test
