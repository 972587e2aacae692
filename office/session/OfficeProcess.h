// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zask {

// An office process started by this program, detached from it: a session of
// its own (no controlling terminal, no signals from ours), no inherited file
// descriptors, standard input, output and error on /dev/null. It outlives the
// program; this object only tells whether it ended early and how. Once it
// ends it is collected at once, whether this object still exists or not.
class OfficeProcess
{
public:
    // Throws OfficeError when the program is missing or cannot be executed.
    static OfficeProcess start(const std::filesystem::path &program,
                               const std::vector<std::string> &arguments);

    OfficeProcess(OfficeProcess &&other) noexcept;
    OfficeProcess &operator=(OfficeProcess &&) = delete;
    ~OfficeProcess();

    // The exit status once the process has ended, without waiting; a signal
    // that ended it counts as 128 plus its number.
    std::optional<int> exitStatus();

private:
    // The exit status, filled in by the thread that collects the process.
    class Exit;

    OfficeProcess(pid_t id, std::shared_ptr<Exit> exit);

    static bool collectWhenEnded(pid_t id, const std::shared_ptr<Exit> &exit);

    pid_t m_id = -1;
    std::shared_ptr<Exit> m_exit;
    // Set once the process has been reaped here, when no thread collects it.
    std::optional<int> m_exitStatus;
};

} // namespace zask
