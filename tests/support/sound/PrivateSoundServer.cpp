// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrivateSoundServer.h"

#include "SpawnedProcess.h"
#include "platform/MonotonicClock.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zask::test {

namespace {

std::int64_t monotonicMs()
{
    return monotonicNs() / 1'000'000;
}

void makeFolder(const std::string &path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + path + ": " + std::strerror(errno));
}

bool takesConnections(const std::string &socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path)
        throw std::runtime_error("the socket's path is too long: " + socketPath);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

std::string contentsOf(const std::string &path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

PrivateSoundServer::PrivateSoundServer(const std::string &folder) : m_folder(folder)
{
    makeFolder(folder);
    const std::string home = folder + "/server-home";
    const std::string runtime = folder + "/server-runtime";
    makeFolder(home);
    makeFolder(runtime);
    const std::string socketPath = folder + "/native";
    m_address = "unix:" + socketPath;
    m_clientConfig = folder + "/client.conf";
    std::ofstream(m_clientConfig) << "autospawn = no\n";

    const std::string log = folder + "/pulseaudio.log";
    // Only the modules named here (-n): the sink and the socket. Anonymous
    // clients, as the folder is private to the test and no cookie is shared.
    auto server = std::make_unique<SpawnedProcess>(
        std::vector<std::string>{
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
            "--disable-shm=yes", "--log-target=stderr", "-L",
            "module-null-sink sink_name=zask_null rate=48000 channels=2 format=s16le", "-L",
            "module-native-protocol-unix auth-anonymous=1 socket=" + socketPath},
        SpawnedProcess::Options{
            // Nothing of the user's; no X display, on which it would
            // announce itself to every client of the display.
            {"HOME=" + home, "XDG_RUNTIME_DIR=" + runtime, "XDG_CONFIG_HOME=" + home + "/.config",
             "XDG_STATE_HOME=" + home + "/.local/state", "PULSE_STATE_PATH=" + home + "/state",
             "PULSE_RUNTIME_PATH=" + runtime + "/pulse", "PULSE_CONFIG_PATH=" + home + "/config",
             "DISPLAY", "WAYLAND_DISPLAY", "PULSE_SERVER"},
            false,
            log});
    const std::int64_t deadline = monotonicMs() + 20'000;
    while (!takesConnections(socketPath)) {
        if (!server->isRunning() || monotonicMs() > deadline)
            throw std::runtime_error("the private PulseAudio server did not come up:\n" +
                                     contentsOf(log));
        timespec span{0, 10'000'000};
        ::nanosleep(&span, nullptr);
    }
    m_server = std::move(server);
}

PrivateSoundServer::~PrivateSoundServer() = default;

std::vector<std::string> PrivateSoundServer::clientEnvironment() const
{
    // The cookie a client keeps is its own too: without one named, libpulse
    // makes one in the home folder of whoever runs the client.
    return {"PULSE_SERVER=" + m_address, "PULSE_CLIENTCONFIG=" + m_clientConfig,
            "PULSE_COOKIE=" + m_folder + "/client-cookie"};
}

std::vector<std::string> PrivateSoundServer::cachedSamples() const
{
    const std::string listing = SpawnedProcess::readAll(
        {"pactl", "--server=" + m_address, "list", "samples", "short"}, clientEnvironment());
    // One sample a line: its index, its name, and what it holds, by tabs.
    std::vector<std::string> names;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find('\t');
        if (start == std::string::npos)
            continue;
        names.push_back(line.substr(start + 1, line.find('\t', start + 1) - start - 1));
    }
    return names;
}

} // namespace zask::test
