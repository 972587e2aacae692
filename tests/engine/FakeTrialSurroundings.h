/*
 * Stands in for the view, clock, chance and beeper that the trial engine works with. The view, the
 * clock and the beeper each hold a reference to one log, which must outlive them, and write their
 * calls there in order. Tests steer the fakes through public fields and read the last values back
 * from the same place. Draws and seedings stay out of the log.
 */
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
#include <utility>

namespace zask::test {

// Everything the engine does to its surroundings lands in one shared log, so a
// test can check not only what happened but in which order.
class EventLog
{
public:
    void add(const QString &event) { m_events.append(event); }
    // Empties the log as it returns it, so the next take() holds only what happened since.
    QStringList take() { return std::exchange(m_events, {}); }

private:
    QStringList m_events;
};

class FakeTrialView final : public TrialView
{
public:
    explicit FakeTrialView(EventLog &log) : m_log(log) {}

    void setMessageLineText(const QString &text) override
    {
        messageLine = text;
        m_log.add(QStringLiteral("line=") + text);
    }
    void setMessageLineVisible(bool visible) override
    {
        messageLineVisible = visible;
        m_log.add(visible ? QStringLiteral("line shown") : QStringLiteral("line hidden"));
    }
    void setTargetVisible(bool visible) override
    {
        targetVisible = visible;
        m_log.add(visible ? QStringLiteral("target shown") : QStringLiteral("target hidden"));
    }
    void setTimePanelText(const QString &text) override
    {
        timePanel = text;
        m_log.add(QStringLiteral("time=") + text);
    }
    QString timePanelText() const override { return timePanel; }
    void setMessagePanelText(const QString &text) override
    {
        messagePanel = text;
        m_log.add(QStringLiteral("message=") + text);
    }
    void setTimerInterval(int milliseconds) override
    {
        timerInterval = milliseconds;
        m_log.add(QStringLiteral("interval=%1").arg(milliseconds));
    }
    void setTimerEnabled(bool enabled) override
    {
        // Throws before anything is stored or logged, so a failed start leaves the timer as it
        // was. Switching off never fails.
        if (enabled && failTimerStart)
            throw std::runtime_error("no timer");
        timerEnabled = enabled;
        m_log.add(enabled ? QStringLiteral("timer on") : QStringLiteral("timer off"));
    }

    // What the view shows before the engine has touched it. Later each field holds the value last
    // set, even when the log has been taken.
    QString messageLine;
    bool messageLineVisible = true;
    bool targetVisible = false;
    QString timePanel;
    QString messagePanel;
    int timerInterval = 3000;
    bool timerEnabled = false;
    bool failTimerStart = false;

private:
    EventLog &m_log;
};

class FakeTickCounter final : public TickCounter
{
public:
    explicit FakeTickCounter(EventLog &log) : m_log(log) {}

    quint32 now() override
    {
        // The hook runs before the value is logged and returned, so it sees the engine as it
        // stands at the moment of the read.
        if (onRead)
            onRead();
        m_log.add(QStringLiteral("tick"));
        return ticks;
    }

    quint32 ticks = 0;
    std::function<void()> onRead;

private:
    EventLog &m_log;
};

class FakeRandomSource final : public RandomSource
{
public:
    void seedFromTimeOfDay() override { ++seedings; }
    int draw() override
    {
        // An empty queue draws 0, the shortest delay, so tests that don't care about the delay
        // need not fill it.
        if (steps.empty())
            return 0;
        const int step = steps.front();
        steps.pop_front();
        return step;
    }

    // The draws to come, used from the front, one for each trial armed.
    std::deque<int> steps;
    int seedings = 0;
};

class FakeBeeper final : public Beeper
{
public:
    explicit FakeBeeper(EventLog &log) : m_log(log) {}
    void beep() override
    {
        ++beeps;
        m_log.add(QStringLiteral("beep"));
    }

    int beeps = 0;

private:
    EventLog &m_log;
};

} // namespace zask::test
