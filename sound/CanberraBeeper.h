// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/Beeper.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zask {

// The desktop's alert sound through libcanberra; where the sound theme has
// none, the program's own alert sound, played by its file name; and the
// window system's bell where no sound can be played at all.
//
// Talking to the sound system can take its time (a sound server to connect
// to, a sound file to find and load), and a false start must be signalled
// without holding up the trial, so the sound is played from a thread of its
// own; beep() only hands the request over.
class CanberraBeeper final : public Beeper
{
public:
    // With the program's own sound where it is installed beside the program.
    CanberraBeeper();
    // With the given file as the program's own sound; none if it is empty.
    explicit CanberraBeeper(std::string ownSoundFile);
    ~CanberraBeeper() override;

    CanberraBeeper(const CanberraBeeper &) = delete;
    CanberraBeeper &operator=(const CanberraBeeper &) = delete;

    void beep() override;

    // Opens the sound system and has the alert loaded into the sound
    // server, on the player's thread, so that the first beep is as quick as
    // the later ones. Asked for once the window is up, as the loading would
    // otherwise compete with the window's first frame for the processor; a
    // beep before it does the same work first.
    void warmUp();

    // The program's own sound, by its place relative to the running
    // executable, as installed and in the build tree alike; empty without a
    // QCoreApplication.
    static std::string ownSoundFileBesideProgram();

private:
    void playRequests();

    const std::string m_ownSoundFile;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_pending = 0;
    bool m_warmUpAsked = false;
    bool m_stopping = false;
    // Last, so it starts once everything it uses is there.
    std::thread m_player;
};

} // namespace zask
