// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/SystemClocks.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace zask {

// Which clock the display connection stamps its presses with, and each
// stamp turned into the trial's tick. X servers on Linux and libinput
// compositors stamp the monotonic clock's milliseconds, weston's nested
// backends the real-time clock's, all modulo 2^32; nothing says which.
//
// A press handled promptly tells: its stamp lies a moment behind exactly
// one clock's reading. Several clocks that far behind, each reading
// differently, leave it open; of clocks reading within a millisecond of
// each other, the one behind decides, as it gives the later tick. Once decided, a stamp counts as
// long as it is no older than a press can wait and the clock has not jumped against the monotonic
// one since the press before (a set wall clock, a suspend); a jump drops the decision, and the next
// prompt press decides again. A stamp on no recognised clock is never turned into a tick.
//
// X servers read their clock through Xorg's GetTimeInMillis, which takes the
// kernel's coarse monotonic clock wherever that ticks at least every
// millisecond (kernels built with HZ=1000): it stands still between timer
// ticks, so a stamp on it lies up to its resolution behind the monotonic
// clock. Nothing in the stamp says which it was; where the coarse clock is
// that fine, a stamp on the monotonic clock is counted that much later.
class PressClock
{
public:
    // Handling a press takes a millisecond or two, under a loaded desktop a
    // hundred; a clock of another origin lies this close to one of ours about
    // once in twenty million connections.
    static constexpr quint32 PromptMs = 200;
    // What Qt stamps a press with that the platform gave no stamp.
    static constexpr quint32 NoStamp = 0;

    explicit PressClock(SystemClocks &clocks);

    // Another clock the platform names for its stamps.
    void addCandidate(SystemClock clock);

    // The trial's tick of a press with this stamp, or TrialEngine::NoEventTick
    // where it is on no clock known. Called as the press is handled.
    quint32 engineTick(quint32 stamp);

    std::optional<SystemClock> decidedClock() const { return m_decided; }
    // How far behind the monotonic clock a stamp on it may lie: the coarse
    // clock's resolution where an X server would stamp with it, else 0.
    qint64 monotonicLagNs() const { return m_monotonicLagNs; }

private:
    struct Reading
    {
        SystemClock clock;
        qint64 nanoseconds;
        // How far the stamp lies behind this clock's milliseconds, modulo 2^32.
        quint32 ageMs;
        // This clock against the monotonic one.
        qint64 offsetNs;
        // The offset moved since the press before.
        bool jumped;
    };
    struct Candidate
    {
        SystemClock clock;
        std::optional<qint64> lastOffsetNs;
    };

    quint32 tickOf(const Reading &reading) const;

    SystemClocks &m_clocks;
    std::vector<Candidate> m_candidates;
    std::optional<SystemClock> m_decided;
    qint64 m_monotonicLagNs = 0;
};

} // namespace zask
