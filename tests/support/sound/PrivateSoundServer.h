// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zask::test {

class SpawnedProcess;

// A PulseAudio server of its own for one test or benchmark, run in a folder
// it is given: one null sink, whose monitor can be recorded, and a socket in
// that folder; no configuration, cookie, modules or sample cache of the
// user's, and no sound card. Its clients are pointed at it by the variables
// clientEnvironment() names. Ended, and reaped, when this object goes.
class PrivateSoundServer
{
public:
    // Returns once the server takes connections; throws std::runtime_error,
    // with the server's log, when it does not come up.
    explicit PrivateSoundServer(const std::string &folder);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    // "unix:<socket>"
    const std::string &address() const { return m_address; }
    // NAME=value pairs that send a client here and only here: the server's
    // address, a client configuration that never starts a server, and a
    // cookie file in the server's folder.
    std::vector<std::string> clientEnvironment() const;

    // The null sink's monitor, which hears everything played.
    static constexpr const char *Monitor = "zask_null.monitor";
    // The null sink's sample format, which the recorder asks for too so
    // that nothing is resampled between them.
    static constexpr int Rate = 48000;

    // The names in the server's sample cache, read with pactl.
    std::vector<std::string> cachedSamples() const;

private:
    std::string m_folder;
    std::string m_address;
    std::string m_clientConfig;
    std::unique_ptr<SpawnedProcess> m_server;
};

} // namespace zask::test
