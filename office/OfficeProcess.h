#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zask {

// An office process started by this program, detached from it: a session of
// its own (no controlling terminal, no signals from ours), no inherited file
// descriptors, standard input, output and error on /dev/null. It outlives the
// program; this object only tells whether it ended early and how.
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
    explicit OfficeProcess(pid_t id) : m_id(id) {}

    pid_t m_id = -1;
    // Set once the process has been reaped.
    std::optional<int> m_exitStatus;
};

} // namespace zask
