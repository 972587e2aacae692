// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FakeSystemClocks.h"
#include "FakeTrialSurroundings.h"

#include "engine/TrialEngine.h"
#include "platform/PreciseTimer.h"
#include "window/StatusBar.h"
#include "window/TargetShape.h"
#include "window/ufZaskMain.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMetaObject>
#include <QTest>

#include <stdexcept>
#include <string>

namespace zask::test {

// The window on fakes, with what a test needs to see of it. The trial's state
// is read off the window itself, as the user would.
class TrialWindowHarness
{
public:
    // The engine's four states, here read off what the window shows.
    using State = TrialEngine::State;

    TrialWindowHarness() : window(ticks, followingClocks(clocks, ticks), random, beeper) {}

    static FakeSystemClocks &followingClocks(FakeSystemClocks &clocks, const FakeTickCounter &ticks)
    {
        clocks.followMonotonic = [&ticks] {
            return qint64(ticks.value) * 1000000;
        };
        return clocks;
    }

    bool showAndWait()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowExposed(&window);
    }

    // A component by its form name. A renamed or retyped component fails the
    // test with the name it looked for instead of crashing it.
    template <typename Component> Component &child(const char *name) const
    {
        if (auto *found = window.findChild<Component *>(QLatin1String(name)))
            return *found;
        const std::string message =
            std::string("the window has no component ") + name + " of the type the test expects";
        QTest::qFail(message.c_str(), __FILE__, __LINE__);
        throw std::logic_error(message);
    }

    StatusBar &statusBar() const { return child<StatusBar>("StatusBar1"); }
    QLabel &messageLine() const { return child<QLabel>("LblTimeCount"); }
    TargetShape &target() const { return child<TargetShape>("Shape1"); }
    PreciseTimer &timer() const { return child<PreciseTimer>("Timer1"); }
    QString messagePanel() const { return statusBar().panelText(StatusBar::MessagePanel); }
    QString timePanel() const { return statusBar().panelText(StatusBar::TimePanel); }

    // The delay timer's expiry, without waiting for it.
    void expireDelay() { QMetaObject::invokeMethod(&timer(), "timeout"); }

    State state() const
    {
        if (timer().isActive())
            return State::Waiting;
        if (!target().isShown())
            return State::Ready;
        return messageLine().isHidden() ? State::TargetUp : State::Result;
    }

    // Drives the window into the given state through its own keyboard.
    void enter(State wanted)
    {
        if (wanted == State::Ready)
            return;
        QTest::keyClick(&window, Qt::Key_Space);
        if (wanted == State::Waiting)
            return;
        ticks.value += 5;
        expireDelay();
        if (wanted == State::TargetUp)
            return;
        ticks.value += 321;
        QTest::keyClick(&window, Qt::Key_Space);
        // On a display server that stamps the target, the reaction waits for
        // the stamp, or for the engine's bound on that wait: either comes as
        // an event, so no poll's sleep adds to each of thousands of trials.
        while (state() != State::Result)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    FakeTickCounter ticks;
    // Their monotonic clock reads what `ticks` does, as the system's does
    // for the real ticks.
    FakeSystemClocks clocks;
    FakeRandomSource random;
    FakeBeeper beeper;
    TfmZaskzask window;
};

} // namespace zask::test

Q_DECLARE_METATYPE(zask::TrialEngine::State)
