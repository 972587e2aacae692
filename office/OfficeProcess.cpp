/*
 * Starts the office as a child in a session of its own and lets its exit be polled without
 * blocking. Destroying an OfficeProcess neither waits for the child nor ends it: an id whose exit
 * was not yet seen goes to a shared list, and the next start() collects from that list whatever
 * has ended.
 */
#include "OfficeProcess.h"

#include "OfficeError.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

extern char **environ;

namespace zask {

namespace {

// Offices outlive the OfficeProcess objects that started them; whoever starts
// the next one collects those that have ended meanwhile, so none lingers as a
// zombie while the program runs.
class UnreapedProcesses
{
public:
    void add(pid_t id)
    {
        std::lock_guard lock(m_mutex);
        m_ids.push_back(id);
    }

    void reapEnded()
    {
        std::lock_guard lock(m_mutex);
        // waitpid gives 0 for a child still running, which keeps its id listed. ECHILD means there
        // is no such child left to collect, so that id is dropped too instead of being polled at
        // every start.
        std::erase_if(m_ids, [](pid_t id) {
            const pid_t result = ::waitpid(id, nullptr, WNOHANG);
            return result == id || (result < 0 && errno == ECHILD);
        });
    }

private:
    std::mutex m_mutex;
    std::vector<pid_t> m_ids;
};

UnreapedProcesses &unreapedProcesses()
{
    static UnreapedProcesses processes;
    return processes;
}

std::string errorText(int error)
{
    return std::strerror(error);
}

// Frees both spawn structures on every way out of start(), including the throw after a failed
// spawn. A copy would destroy them twice, hence no copying.
class SpawnAttributes
{
public:
    SpawnAttributes()
    {
        posix_spawnattr_init(&m_attributes);
        posix_spawn_file_actions_init(&m_actions);
    }
    ~SpawnAttributes()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnAttributes(const SpawnAttributes &) = delete;
    SpawnAttributes &operator=(const SpawnAttributes &) = delete;

    posix_spawnattr_t m_attributes;
    posix_spawn_file_actions_t m_actions;
};

} // namespace

OfficeProcess OfficeProcess::start(const std::filesystem::path &program,
                                   const std::vector<std::string> &arguments)
{
    unreapedProcesses().reapEnded();

    const std::string path = program.string();
    if (::access(path.c_str(), X_OK) != 0) {
        // Saved at once, because building the message strings may change errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw OfficeError("LibreOffice is not installed: there is no program " + path);
        throw OfficeError("LibreOffice cannot be started from " + path + ": " + errorText(error));
    }

    // The pointers lead into path and arguments without copying, so both must stay unchanged until
    // posix_spawn returns. The list has to end with a null pointer.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnAttributes spawn;
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaultSignals;
    sigemptyset(&defaultSignals);
    // The office must not inherit a signal this program ignores or blocks.
    sigaddset(&defaultSignals, SIGPIPE);
    sigaddset(&defaultSignals, SIGCHLD);
    sigaddset(&defaultSignals, SIGINT);
    sigaddset(&defaultSignals, SIGQUIT);
    sigaddset(&defaultSignals, SIGTERM);
    sigaddset(&defaultSignals, SIGHUP);
    posix_spawnattr_setsigmask(&spawn.m_attributes, &noSignals);
    posix_spawnattr_setsigdefault(&spawn.m_attributes, &defaultSignals);
    // The mask and the default signals set above take effect only with their flags. The new
    // session keeps the terminal's Ctrl+C and hangup from reaching the office.
    posix_spawnattr_setflags(&spawn.m_attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&spawn.m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&spawn.m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&spawn.m_actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Closes everything from descriptor 3 upwards, or the office would keep the program's
    // inherited files and sockets open.
    posix_spawn_file_actions_addclosefrom_np(&spawn.m_actions, STDERR_FILENO + 1);
    // Not to keep the program's working directory busy for the office's life.
    posix_spawn_file_actions_addchdir_np(&spawn.m_actions, "/");

    pid_t id = -1;
    const int error = ::posix_spawn(&id, path.c_str(), &spawn.m_actions, &spawn.m_attributes,
                                    argv.data(), environ);
    if (error != 0)
        throw OfficeError("LibreOffice cannot be started from " + path + ": " + errorText(error));
    return OfficeProcess(id);
}

OfficeProcess::OfficeProcess(OfficeProcess &&other) noexcept
    : m_id(other.m_id), m_exitStatus(other.m_exitStatus)
{
    // With -1 the moved-from object's destructor hands nothing to the shared list, so only one
    // owner answers for the child.
    other.m_id = -1;
}

OfficeProcess::~OfficeProcess()
{
    if (!m_exitStatus && m_id > 0)
        unreapedProcesses().add(m_id);
}

std::optional<int> OfficeProcess::exitStatus()
{
    // Once collected, the id may be given to another process, so the stored status is returned and
    // waitpid is not called again.
    if (m_exitStatus || m_id <= 0)
        return m_exitStatus;
    int status = 0;
    const pid_t result = ::waitpid(m_id, &status, WNOHANG);
    // A child still running (0) and a failed wait (-1) both come out as no status.
    if (result != m_id)
        return std::nullopt;
    // Follows the shell's convention: an exit with code 1 gives 1, an end by signal 9 gives 128 +
    // 9 = 137.
    m_exitStatus = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return m_exitStatus;
}

} // namespace zask
