// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/Beeper.h"
#include "engine/RandomSource.h"
#include "engine/TickCounter.h"
#include "engine/TrialView.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace zask::test {

// The engine's surroundings for tests: a view, a clock that stands until a
// test moves it, chance that draws what the test queued, and a beeper that
// counts. Given an EventLog, everything they are asked to do lands in that one
// shared log, so a test can check not only what happened but in which order.
class EventLog
{
public:
    void add(const QString &event) { m_events.append(event); }
    QStringList take() { return std::exchange(m_events, {}); }

private:
    QStringList m_events;
};

class FakeTrialView final : public TrialView
{
public:
    FakeTrialView() = default;
    explicit FakeTrialView(EventLog &log) : m_log(&log) {}

    void setMessageLineText(const QString &text) override
    {
        messageLine = text;
        note(QStringLiteral("line=") + text);
    }
    void setMessageLineVisible(bool visible) override
    {
        messageLineVisible = visible;
        note(visible ? QStringLiteral("line shown") : QStringLiteral("line hidden"));
    }
    void setTargetVisible(bool visible) override
    {
        targetVisible = visible;
        note(visible ? QStringLiteral("target shown") : QStringLiteral("target hidden"));
    }
    void setTimePanelText(const QString &text) override
    {
        timePanel = text;
        note(QStringLiteral("time=") + text);
    }
    QString timePanelText() const override { return timePanel; }
    void setMessagePanelText(const QString &text) override
    {
        messagePanel = text;
        note(QStringLiteral("message=") + text);
    }
    void setTimerInterval(int milliseconds) override
    {
        timerInterval = milliseconds;
        note(QStringLiteral("interval=%1").arg(milliseconds));
    }
    void setTimerEnabled(bool enabled) override
    {
        if (enabled && failTimerStart)
            throw std::runtime_error("no timer");
        timerEnabled = enabled;
        note(enabled ? QStringLiteral("timer on") : QStringLiteral("timer off"));
    }
    void setOnsetWaitEnabled(bool enabled) override
    {
        onsetWaitEnabled = enabled;
        note(enabled ? QStringLiteral("onset wait on") : QStringLiteral("onset wait off"));
    }
    // Not logged: the timing account is no part of what the user sees.
    void reactionTaken(quint32, quint32) override { ++reactionsTaken; }

    QString messageLine;
    bool messageLineVisible = true;
    bool targetVisible = false;
    QString timePanel;
    QString messagePanel;
    int timerInterval = 3000;
    bool timerEnabled = false;
    bool failTimerStart = false;
    bool onsetWaitEnabled = false;
    int reactionsTaken = 0;

private:
    void note(const QString &event)
    {
        if (m_log)
            m_log->add(event);
    }

    EventLog *m_log = nullptr;
};

class FakeTickCounter final : public TickCounter
{
public:
    FakeTickCounter() = default;
    explicit FakeTickCounter(EventLog &log) : m_log(&log) {}

    quint32 now() override
    {
        if (onRead)
            onRead();
        if (m_log)
            m_log->add(QStringLiteral("tick"));
        return value;
    }

    // Half the counter's range away from the small numbers QTest stamps its
    // simulated mouse events with, so those never pass for presses on this
    // clock and the presses count from the clock, as unstamped ones do.
    quint32 value = 0x80000000u;
    std::function<void()> onRead;

private:
    EventLog *m_log = nullptr;
};

class FakeRandomSource final : public RandomSource
{
public:
    void seedFromTimeOfDay() override { ++seedings; }
    // The queued steps in turn, then always the shortest delay.
    int draw() override
    {
        if (steps.empty())
            return 0;
        const int step = steps.front();
        steps.pop_front();
        return step;
    }

    std::deque<int> steps;
    int seedings = 0;
};

class FakeBeeper final : public Beeper
{
public:
    FakeBeeper() = default;
    explicit FakeBeeper(EventLog &log) : m_log(&log) {}

    void beep() override
    {
        ++beeps;
        if (m_log)
            m_log->add(QStringLiteral("beep"));
        if (!failure.empty())
            throw std::runtime_error(failure);
    }

    int beeps = 0;
    // When set, every beep fails with this text.
    std::string failure;

private:
    EventLog *m_log = nullptr;
};

} // namespace zask::test
