// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramUnderTest.h"

#include <cstdlib>
#include <sys/wait.h>

namespace zask::bench {

// Starts the executable as a child process and supplies what the header's polling template needs:
// a window lookup by process id, and the text of the exception when no window appears.
ProgramUnderTest::ProgramUnderTest(const std::string &executable,
                                   const test::SpawnedProcess::Options &options)
    : m_process({executable}, options)
{
}

test::ProgramWindow ProgramUnderTest::waitForXWindow(std::int64_t timeoutNs)
{
    const char *display = std::getenv("DISPLAY");
    // The result can be dereferenced unchecked because waitForWindow returns only an optional that
    // holds a window and throws otherwise.
    return *waitForWindow([this] { return test::ProgramWindow::find(pid()); },
                          [&] {
                              return "no top-level window of process " + std::to_string(pid()) +
                                     " on " + (display ? display : "no display");
                          },
                          timeoutNs);
}

std::string ProgramUnderTest::neverCameUp(const std::string &seen)
{
    std::string what = "the program's window never came up (" + seen;
    // Only a program that has already ended is waited for, so this does not block; one still
    // running at the deadline is reported with `seen` alone. An exit status of 3 adds "; the
    // program exited with 3".
    if (!m_process.isRunning()) {
        const int status = m_process.wait();
        what += WIFEXITED(status)
                    ? "; the program exited with " + std::to_string(WEXITSTATUS(status))
                : WIFSIGNALED(status)
                    ? "; the program was ended by signal " + std::to_string(WTERMSIG(status))
                    : "; the program ended";
    }
    return what + ")";
}

} // namespace zask::bench
