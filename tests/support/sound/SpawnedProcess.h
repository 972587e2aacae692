// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zask::test {

// A helper program run as a process of its own: this process's environment
// with some variables set or removed, its standard output on a pipe to read
// or sent to a log file, its standard error to the log file. Ended with
// SIGTERM (SIGKILL after a few seconds), and reaped, when this object goes.
class SpawnedProcess
{
public:
    struct Options
    {
        // NAME=value to set, or NAME alone to remove.
        std::vector<std::string> environment;
        bool readOutput = false;
        // Appended to; /dev/null when empty.
        std::string logFile;
    };

    // Throws std::runtime_error when it cannot be started.
    SpawnedProcess(const std::vector<std::string> &arguments, const Options &options);
    ~SpawnedProcess();
    SpawnedProcess(const SpawnedProcess &) = delete;
    SpawnedProcess &operator=(const SpawnedProcess &) = delete;

    pid_t pid() const { return m_pid; }
    // The read end of its standard output, with readOutput; -1 otherwise.
    int output() const { return m_output; }
    bool isRunning();
    // Asks it to end and waits for it; its exit status as waitpid gives it.
    int end();
    // Waits for it to end by itself; its exit status as waitpid gives it.
    int wait();

    // Runs a program to its end and returns what it wrote to standard output;
    // throws std::runtime_error when it fails.
    static std::string readAll(const std::vector<std::string> &arguments,
                               const std::vector<std::string> &environment);

private:
    pid_t m_pid = -1;
    int m_output = -1;
    int m_status = 0;
};

} // namespace zask::test
