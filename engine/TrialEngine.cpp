// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrialEngine.h"

#include "Beeper.h"
#include "RandomSource.h"
#include "TickCounter.h"
#include "TimeFormat.h"
#include "TrialView.h"

namespace zask {

TrialEngine::TrialEngine(TrialView &view, TickCounter &ticks, RandomSource &random, Beeper &beeper)
    : m_view(view), m_ticks(ticks), m_random(random), m_beeper(beeper)
{
}

void TrialEngine::Create()
{
    m_random.seedFromTimeOfDay();
    ResultList().swap(FResults);
    m_view.setMessageLineText(QStringLiteral("Press any key to start!"));
}

TrialEngine::State TrialEngine::state() const
{
    if (FArmed)
        return FTargetShown ? State::TargetUp : State::Waiting;
    return FTargetShown ? State::Result : State::Ready;
}

void TrialEngine::Shoot(quint32 eventTick)
{
    if (!FArmed) {
        FFalseStart = false;
        SetTarget(false);
        FArmed = true;
    } else if (FTargetShown) {
        takeReaction(eventTick);
    } else {
        takeFalseStart();
    }
}

void TrialEngine::takeFalseStart()
{
    FFalseStart = true;
    m_view.setMessagePanelText(QStringLiteral("earlier"));
    m_beeper.beep();
}

void TrialEngine::takeReaction(quint32 eventTick)
{
    // The clock is read before anything else, so the measured span ends at
    // the trigger and not after our own bookkeeping.
    const std::optional<quint32> stopTick = reactionTick(eventTick, m_ticks.now());
    // Taken in before the target came up, handled only after: as early as a
    // press during the delay, and the trial goes on.
    if (!stopTick) {
        takeFalseStart();
        return;
    }
    FStopTick = *stopTick;
    FArmed = false;

    const auto elapsed = static_cast<qint32>(FStopTick - FStartTick);
    // Growing the table is the one step that can fail; when it does, the trial
    // is over all the same, but nothing is recorded or shown.
    FResults.push_back(ReactionResult::measured(elapsed, FFalseStart));

    m_view.setTimePanelText(formatReactionTime(FResults.back(), m_decimalSeparator));
    m_view.setMessageLineText(QStringLiteral("your %1. action time is ").arg(FResults.size()) +
                              m_view.timePanelText());
    m_view.setMessageLineVisible(true);
    m_view.setMessagePanelText(QStringLiteral("press any key"));
}

std::optional<quint32> TrialEngine::reactionTick(quint32 eventTick, quint32 now) const
{
    // The press's own tick ends the span where it was taken in, however long
    // it then waited for us; modulo 2^32 one from the future lies far behind
    // now, beyond the age a press can have, and the clock is read instead.
    if (eventTick == NoEventTick || now - eventTick > MaximumEventAgeMs)
        return now;
    if (static_cast<qint32>(eventTick - FStartTick) < 0)
        return std::nullopt;
    return eventTick;
}

void TrialEngine::Timer1Timer()
{
    SetTarget(true);
}

void TrialEngine::takeDrawingTick(quint32 serverTick)
{
    // Only the stamp of this target's drawing: it comes while the target is
    // up and lies between the tick read before drawing and now. Anything
    // else is a stamp of another trial or of another clock. A reaction taken
    // before the stamp came has kept the tick read before drawing.
    if (!FArmed || !FTargetShown)
        return;
    const quint32 now = m_ticks.now();
    if (serverTick - FStartTick > now - FStartTick)
        return;
    FStartTick = serverTick;
}

void TrialEngine::SetTarget(bool show)
{
    FTargetShown = show;
    if (show) {
        // The start tick comes before any display change; drawing the target
        // must count against the user, never in his favour. It stands until
        // the display server stamps the start of the drawing, if it does.
        FStartTick = m_ticks.now();
        m_view.setTargetVisible(true);
        m_view.setTimerEnabled(false);
        m_view.setMessageLineVisible(false);
        m_view.setMessagePanelText(QStringLiteral("Zask!"));
    } else {
        const QString armed = QStringLiteral("shooter set.. !");
        m_view.setMessagePanelText(armed);
        m_view.setMessageLineText(armed);
        m_view.setTargetVisible(false);
        m_view.setTimerEnabled(false);
        m_view.setTimerInterval(MinimumDelayMs + DelayStepMs * m_random.draw());
        m_view.setTimerEnabled(true);
    }
}

void TrialEngine::tbClearResultClick()
{
    ResultList().swap(FResults);
    m_view.setMessagePanelText(QStringLiteral("result table clean"));
    m_view.setMessageLineText(QString());
}

} // namespace zask
