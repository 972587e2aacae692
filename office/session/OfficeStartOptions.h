// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace zask {

// How LibreOffice is reached: the program started when none answers, the
// named pipe it is asked to accept connections on, how long it may take to
// answer after being started, and how long any later call may go unanswered.
struct OfficeStartOptions
{
    // The slowest answer of a working office is the opening of a new document
    // with its window, which takes about a second here and several on a busy
    // machine; writes take well under a millisecond. An office silent for
    // twenty seconds is stopped, blocked in a dialog of its own or swapping
    // hard. The window stays frozen while the export waits, so the wait is not
    // made longer than that.
    static constexpr std::chrono::seconds standardAnswerTimeout{20};

    std::filesystem::path program;
    std::string pipeName;
    std::chrono::milliseconds startTimeout{};
    std::chrono::milliseconds answerTimeout = standardAnswerTimeout;

    // The installed office and this process's own pipe.
    static OfficeStartOptions standard();

    // The pipe name standard() uses in this process. Only this user can open
    // it: the office creates its named pipes owner-only under a name that
    // carries the user's identity.
    static std::string standardPipeName();
};

} // namespace zask
