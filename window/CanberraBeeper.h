// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/Beeper.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zask {

// The desktop's alert sound through libcanberra, or the window system's bell
// where no sound can be played.
//
// Talking to the sound system can take its time (a sound server to connect
// to, a sound file to find and load), and a false start must be signalled
// without holding up the trial, so the sound is played from a thread of its
// own; beep() only hands the request over.
class CanberraBeeper final : public Beeper
{
public:
    CanberraBeeper();
    ~CanberraBeeper() override;

    CanberraBeeper(const CanberraBeeper &) = delete;
    CanberraBeeper &operator=(const CanberraBeeper &) = delete;

    void beep() override;

private:
    void playRequests();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_pending = 0;
    bool m_stopping = false;
    std::thread m_player;
};

} // namespace zask
