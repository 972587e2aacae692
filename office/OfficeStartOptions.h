#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace zask {

// How LibreOffice is reached: the program started when none answers, the
// named pipe it is asked to accept connections on, and how long it may take
// to answer after being started.
struct OfficeStartOptions
{
    std::filesystem::path program;
    std::string pipeName;
    std::chrono::milliseconds startTimeout{};

    // The installed office and this process's own pipe.
    static OfficeStartOptions standard();

    // The pipe name standard() uses in this process. Only this user can open
    // it: the office creates its named pipes owner-only under a name that
    // carries the user's identity.
    static std::string standardPipeName();
};

} // namespace zask
