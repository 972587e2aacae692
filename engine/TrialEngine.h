// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ReactionResult.h"

#include <QChar>
#include <QtGlobal>

#include <deque>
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
//
// Where a stamp of the moment the target turned to light is on its way, a
// press handled before it waits for it: a press made after the drawing began
// but before the light is a false start, and only the stamp tells the two
// apart.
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
    // How long a press waits for the stamp of the target's onset: as long as
    // a compositor's report may come after the light it names and still be
    // taken. A report that places the light before the press therefore comes
    // within this of the press's handling, or would be refused anyway.
    static constexpr int OnsetWaitMs = 100;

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
    // Presses held for it are then judged against it.
    void takeDrawingTick(quint32 serverTick);
    // A stamp of the shown target's onset has been asked for: until it comes,
    // or the wait runs out, presses are held. Call it while showing it.
    void expectOnset();
    // The stamp asked for will not come (the compositor's report was refused):
    // held presses count from the tick read before drawing.
    void takeNoOnset();
    // The end of the wait for the stamp: the held presses count as where none
    // comes, and presses no longer wait.
    void onsetWaitTimeout();
    // Presses held for the onset are taken now, on what is known of it, so
    // that an export or a clear that came after them finds their result.
    void takeHeldPresses();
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
    // A press as it is taken where it need not wait; `heldTick` is the tick
    // a held one was taken in at.
    void takePress(quint32 eventTick, std::optional<quint32> heldTick);
    void arm();
    void takeFalseStart();
    // A reaction press taken in at this tick, on the trial's clock.
    void takeReaction(quint32 pressTick);
    // The tick a press was taken in at: its own where it has one that fits,
    // else now.
    static quint32 pressTick(quint32 eventTick, quint32 now);
    bool pressMustWait() const;
    void holdPress(quint32 eventTick);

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
    // A stamp of the shown target's onset is on its way.
    bool m_onsetDue = false;
    // The ticks of the presses waiting for it, in the order they came.
    std::deque<quint32> m_heldPresses;
};

} // namespace zask
