// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PressClock.h"

#include "Milliseconds.h"
#include "TimingLog.h"
#include "engine/TrialEngine.h"

#include <cstdlib>

namespace zask {

namespace {

// Two readings in a row lie microseconds apart; a clock set or a suspend
// moves the offset by far more.
constexpr qint64 JumpNs = NsPerMs;

} // namespace

PressClock::PressClock(SystemClocks &clocks) : m_clocks(clocks)
{
    addCandidate(SystemClock::Monotonic);
    addCandidate(SystemClock::Realtime);
    // As Xorg decides it, once: a resolution of at most a millisecond, to
    // the microsecond.
    const std::optional<qint64> coarse = m_clocks.coarseMonotonicResolutionNs();
    if (coarse && *coarse > 0 && *coarse / 1000 <= 1000)
        m_monotonicLagNs = *coarse;
}

void PressClock::addCandidate(SystemClock clock)
{
    for (const Candidate &candidate : m_candidates) {
        if (candidate.clock == clock)
            return;
    }
    m_candidates.push_back({clock, std::nullopt});
}

quint32 PressClock::tickOf(const Reading &reading) const
{
    // The stamp names a whole millisecond of its clock; the latest instant
    // within it is taken, so a conversion can only lengthen the reaction. A
    // stamp that may have been read off the coarse clock names a moment up
    // to its resolution before the one it was taken at.
    const qint64 stampMs = floorMs(reading.nanoseconds) - qint64(reading.ageMs);
    const qint64 lagNs = reading.clock == SystemClock::Monotonic ? m_monotonicLagNs : 0;
    const qint64 latestNs = stampMs * NsPerMs + (NsPerMs - 1) + lagNs - reading.offsetNs;
    return static_cast<quint32>(static_cast<quint64>(floorMs(latestNs)));
}

quint32 PressClock::engineTick(quint32 stamp)
{
    if (stamp == NoStamp)
        return TrialEngine::NoEventTick;

    std::vector<Reading> readings;
    readings.reserve(m_candidates.size());
    for (Candidate &candidate : m_candidates) {
        const qint64 ns = m_clocks.nanoseconds(candidate.clock);
        // The monotonic clock after the other: time lost between the two
        // readings shrinks the offset and so can only place the press later.
        const qint64 offsetNs = candidate.clock == SystemClock::Monotonic
                                    ? 0
                                    : ns - m_clocks.nanoseconds(SystemClock::Monotonic);
        const auto nowMs = static_cast<quint32>(static_cast<quint64>(floorMs(ns)));
        const bool jumped =
            candidate.lastOffsetNs && std::llabs(offsetNs - *candidate.lastOffsetNs) > JumpNs;
        candidate.lastOffsetNs = offsetNs;
        readings.push_back({candidate.clock, ns, nowMs - stamp, offsetNs, jumped});
    }

    if (m_decided) {
        for (const Reading &reading : readings) {
            if (reading.clock != *m_decided)
                continue;
            if (!reading.jumped && reading.ageMs <= TrialEngine::MaximumEventAgeMs)
                return tickOf(reading);
            qCDebug(lcTiming, "press clock: %s doubted, age %u ms%s", systemClockName(*m_decided),
                    reading.ageMs, reading.jumped ? ", the clock jumped" : "");
            m_decided.reset();
            // A stamp from before the jump could pass for a prompt one now.
            return TrialEngine::NoEventTick;
        }
    }

    const Reading *first = nullptr;
    const Reading *prompt = nullptr;
    for (const Reading &reading : readings) {
        if (reading.jumped || reading.ageMs > PromptMs)
            continue;
        if (first && qAbs(qint64(reading.ageMs) - qint64(first->ageMs)) > 1) {
            qCDebug(lcTiming, "press clock: stamp fits %s and %s", systemClockName(first->clock),
                    systemClockName(reading.clock));
            return TrialEngine::NoEventTick;
        }
        if (!first)
            first = &reading;
        // Of clocks reading within a millisecond of each other, the one
        // furthest behind turns every stamp into the latest tick, whichever
        // of them it was taken on.
        if (!prompt || reading.offsetNs < prompt->offsetNs)
            prompt = &reading;
    }
    if (!prompt)
        return TrialEngine::NoEventTick;
    m_decided = prompt->clock;
    qCDebug(lcTiming, outside::PressClockLine, systemClockName(prompt->clock));
    if (m_decided == SystemClock::Monotonic && m_monotonicLagNs)
        qCDebug(lcTiming, "monotonic stamps may be the coarse clock's, counted %lld us later",
                m_monotonicLagNs / 1000);
    return tickOf(*prompt);
}

} // namespace zask
