#pragma once

#include "TrialDeviceStandIns.h"

#include "engine/TrialEngine.h"
#include "platform/PreciseTimer.h"
#include "window/StatusBar.h"
#include "window/TargetShape.h"
#include "window/ufZaskMain.h"

#include <QLabel>
#include <QMetaObject>
#include <QTest>

namespace zask::test {

// The window on fakes, with what a test needs to see of it. The trial's state
// is read off the window itself, as the user would.
class TrialWindowHarness
{
public:
    // The engine's four states, here read off what the window shows.
    using State = TrialEngine::State;

    TrialWindowHarness() : window(ticks, random, beeper) {}

    bool showAndWait()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowExposed(&window);
    }

    StatusBar &statusBar() const { return *window.findChild<StatusBar *>("StatusBar1"); }
    QLabel &messageLine() const { return *window.findChild<QLabel *>("LblTimeCount"); }
    TargetShape &target() const { return *window.findChild<TargetShape *>("Shape1"); }
    PreciseTimer &timer() const { return *window.findChild<PreciseTimer *>("Timer1"); }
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
    }

    SteppingTicks ticks;
    FirstStepRandom random;
    CountingBeeper beeper;
    TfmZaskzask window;
};

} // namespace zask::test

Q_DECLARE_METATYPE(zask::TrialEngine::State)
