// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ReactionResult.h"

#include <QChar>
#include <QtGlobal>

#include <optional>

namespace zask {

class Beeper;
class RandomSource;
class TickCounter;
class TrialView;

// Runs one reaction trial after another and keeps the result table.
//
// A trigger arms a trial; after a random delay the target comes up and the
// clock starts; the next trigger takes the reaction. A trigger during the delay
// is a false start: it beeps at once, the trial goes on, and its time is kept
// with the false-start mark.
class TrialEngine
{
public:
    enum class State
    {
        Ready,
        Waiting,
        TargetUp,
        Result
    };

    static constexpr int MinimumDelayMs = 2000;
    static constexpr int DelayStepMs = 10;

    // What a platform gives for a press it has no time stamp for.
    static constexpr quint32 NoEventTick = 0;
    // How long a press may wait to be handled and still count from its own
    // tick: the event loop's longest hold is an export, up to a minute for the
    // office to start and a minute more per hundred thousand results.
    static constexpr quint32 MaximumEventAgeMs = 10 * 60 * 1000;

    TrialEngine(TrialView &view, TickCounter &ticks, RandomSource &random, Beeper &beeper);

    // Run once when the window is created.
    void Create();

    // The one trigger: every key press and mouse press that counts runs it,
    // with the tick the press was taken in at, where the platform's stamp of
    // it could be read on this clock. A press taken in before the target came
    // up is a false start, however late it is handled.
    void Shoot(quint32 eventTick = NoEventTick);
    // The delay timer's expiry.
    void Timer1Timer();
    // The tick at which the display server began drawing the shown target,
    // or the compositor says it turned to light, where either tells one.
    void takeDrawingTick(quint32 serverTick);
    // The toolbar's clear command.
    void tbClearResultClick();

    // Read once at start and again whenever the regional settings change.
    void setDecimalSeparator(QChar separator) { m_decimalSeparator = separator; }
    QChar decimalSeparator() const { return m_decimalSeparator; }

    State state() const;
    const ResultList &results() const { return FResults; }
    bool falseStart() const { return FFalseStart; }
    quint32 startTick() const { return FStartTick; }
    quint32 stopTick() const { return FStopTick; }

private:
    void SetTarget(bool show);
    void takeFalseStart();
    void takeReaction(quint32 eventTick);
    // The stop tick, or none where the press was taken in before the target.
    std::optional<quint32> reactionTick(quint32 eventTick, quint32 now) const;

    TrialView &m_view;
    TickCounter &m_ticks;
    RandomSource &m_random;
    Beeper &m_beeper;
    QChar m_decimalSeparator = QLatin1Char('.');

    bool FFalseStart = false;
    bool FArmed = false;
    bool FTargetShown = false;
    quint32 FStartTick = 0;
    quint32 FStopTick = 0;
    ResultList FResults;
};

} // namespace zask
