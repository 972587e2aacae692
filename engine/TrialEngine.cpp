// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrialEngine.h"

#include "Beeper.h"
#include "RandomSource.h"
#include "TickCounter.h"
#include "TimeFormat.h"
#include "TrialView.h"

#include <exception>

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
    if (pressMustWait())
        holdPress(eventTick);
    else
        takePress(eventTick, std::nullopt);
}

void TrialEngine::takePress(quint32 eventTick, std::optional<quint32> heldTick)
{
    if (!FArmed) {
        arm();
    } else if (FTargetShown) {
        // The clock is read before anything else, so the measured span ends
        // at the trigger and not after our own bookkeeping; a held press's
        // was read as it was handled.
        takeReaction(heldTick ? *heldTick : pressTick(eventTick, m_ticks.now()));
    } else {
        takeFalseStart();
    }
}

void TrialEngine::arm()
{
    FFalseStart = false;
    SetTarget(false);
    FArmed = true;
}

void TrialEngine::takeFalseStart()
{
    FFalseStart = true;
    m_view.setMessagePanelText(QStringLiteral("earlier"));
    m_beeper.beep();
}

void TrialEngine::takeReaction(quint32 pressTick)
{
    // Taken in before the target came up, or before the light where its
    // stamp came only after the press was handled: as early as a press
    // during the delay, and the trial goes on.
    if (static_cast<qint32>(pressTick - FStartTick) < 0) {
        takeFalseStart();
        return;
    }
    FStopTick = pressTick;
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
    m_view.reactionTaken(FStartTick, FStopTick);
}

quint32 TrialEngine::pressTick(quint32 eventTick, quint32 now)
{
    // The press's own tick ends the span where it was taken in, however long
    // it then waited for us; modulo 2^32 one from the future lies far behind
    // now, beyond the age a press can have, and the clock is read instead.
    if (eventTick == NoEventTick || now - eventTick > MaximumEventAgeMs)
        return now;
    return eventTick;
}

bool TrialEngine::pressMustWait() const
{
    // Behind a held press, every press waits its turn: a reaction, and then
    // the press that arms the next trial, keep their order.
    return !m_heldPresses.empty() || (m_onsetDue && FArmed && FTargetShown);
}

void TrialEngine::holdPress(quint32 eventTick)
{
    // Its tick is read as it is handled, as for a press taken at once; only
    // the judgement waits.
    m_heldPresses.push_back(pressTick(eventTick, m_ticks.now()));
    if (m_heldPresses.size() == 1)
        m_view.setOnsetWaitEnabled(true);
}

void TrialEngine::takeHeldPresses()
{
    if (m_heldPresses.empty())
        return;
    m_view.setOnsetWaitEnabled(false);
    // Each as it would have been taken on its own, in the order they came:
    // one that fails (a beep that cannot sound) keeps none of the others from
    // being taken, and its error is raised once they are.
    std::exception_ptr failure;
    while (!m_heldPresses.empty()) {
        const quint32 tick = m_heldPresses.front();
        m_heldPresses.pop_front();
        try {
            takePress(NoEventTick, tick);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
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
    // before the stamp came, where none was awaited or the wait ran out, has
    // kept the tick read before drawing.
    if (!FArmed || !FTargetShown)
        return;
    const quint32 now = m_ticks.now();
    if (serverTick - FStartTick <= now - FStartTick)
        FStartTick = serverTick;
    m_onsetDue = false;
    takeHeldPresses();
}

void TrialEngine::expectOnset()
{
    if (FArmed && FTargetShown)
        m_onsetDue = true;
}

void TrialEngine::takeNoOnset()
{
    // Nothing tells where after the tick read before drawing the light fell.
    // A held press counts from that tick, which lies before the light: its
    // time is never shorter than the user's own, though a press made before
    // the light then passes for a reaction.
    m_onsetDue = false;
    takeHeldPresses();
}

void TrialEngine::onsetWaitTimeout()
{
    // A stamp that comes later can still move the start for presses to come,
    // which no longer wait; the held ones count as where none comes.
    takeNoOnset();
}

void TrialEngine::SetTarget(bool show)
{
    FTargetShown = show;
    // A stamp is asked for anew as each target is shown.
    m_onsetDue = false;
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
    // Presses made before the click are taken before it, as they would have
    // been without the wait.
    takeHeldPresses();
    ResultList().swap(FResults);
    m_view.setMessagePanelText(QStringLiteral("result table clean"));
    m_view.setMessageLineText(QString());
}

} // namespace zask
