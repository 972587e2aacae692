#pragma once

#include "ReactionResult.h"

#include <QChar>
#include <QtGlobal>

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

    TrialEngine(TrialView &view, TickCounter &ticks, RandomSource &random, Beeper &beeper);

    // Run once when the window is created.
    void Create();

    // The one trigger: every key press and mouse press that counts runs it.
    void Shoot();
    // The delay timer's expiry.
    void Timer1Timer();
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
    void SetTarget(bool Show);
    void takeReaction();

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
