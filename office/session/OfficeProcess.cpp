// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OfficeProcess.h"

#include "OfficeError.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

extern char **environ;

namespace zask {

namespace {

std::string errorText(int error)
{
    return std::strerror(error);
}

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

int exitCode(int status)
{
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

} // namespace

class OfficeProcess::Exit
{
public:
    void set(int status)
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
    }
    std::optional<int> status() const
    {
        std::lock_guard lock(m_mutex);
        return m_status;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<int> m_status;
};

// The launcher ends with the office, mostly long after the export, so a thread
// collects it the moment it ends and it never lingers as a zombie. The thread
// may outlive every object of this module, not its code: modules stay loaded.
bool OfficeProcess::collectWhenEnded(pid_t id, const std::shared_ptr<Exit> &exit)
{
    try {
        std::thread([id, exit] {
            int status = 0;
            pid_t result;
            do
                result = ::waitpid(id, &status, 0);
            while (result < 0 && errno == EINTR);
            // Collected by someone else, its status is not known here.
            if (result == id)
                exit->set(exitCode(status));
        }).detach();
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

OfficeProcess OfficeProcess::start(const std::filesystem::path &program,
                                   const std::vector<std::string> &arguments)
{
    const std::string path = program.string();
    if (::access(path.c_str(), X_OK) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw OfficeError("LibreOffice is not installed: there is no program " + path);
        throw OfficeError("LibreOffice cannot be started from " + path + ": " + errorText(error));
    }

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
    posix_spawnattr_setflags(&spawn.m_attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&spawn.m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&spawn.m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&spawn.m_actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&spawn.m_actions, STDERR_FILENO + 1);
    // Not to keep the program's working directory busy for the office's life.
    posix_spawn_file_actions_addchdir_np(&spawn.m_actions, "/");

    pid_t id = -1;
    const int error = ::posix_spawn(&id, path.c_str(), &spawn.m_actions, &spawn.m_attributes,
                                    argv.data(), environ);
    if (error != 0)
        throw OfficeError("LibreOffice cannot be started from " + path + ": " + errorText(error));
    auto exit = std::make_shared<Exit>();
    // Without a thread to spare, the start's own polling collects it, as long
    // as the start waits; a launcher ending later stays a zombie then.
    const bool collected = collectWhenEnded(id, exit);
    return OfficeProcess(id, collected ? std::move(exit) : nullptr);
}

OfficeProcess::OfficeProcess(pid_t id, std::shared_ptr<Exit> exit)
    : m_id(id), m_exit(std::move(exit))
{
}

OfficeProcess::OfficeProcess(OfficeProcess &&other) noexcept = default;

OfficeProcess::~OfficeProcess() = default;

std::optional<int> OfficeProcess::exitStatus()
{
    if (m_exit)
        return m_exit->status();
    if (m_exitStatus || m_id <= 0)
        return m_exitStatus;
    int status = 0;
    if (::waitpid(m_id, &status, WNOHANG) != m_id)
        return std::nullopt;
    m_exitStatus = exitCode(status);
    return m_exitStatus;
}

} // namespace zask
