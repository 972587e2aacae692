// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrialWindowHarness.h"

#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using zask::test::TrialWindowHarness;
using State = TrialWindowHarness::State;

namespace {

// Clicks at named places of the trial window and checks which presses trigger it, which are
// swallowed by the bars, buttons and message line, and which time stamp a reaction is counted
// from. pointOn turns a place into window coordinates from the current layout, and press clicks
// there through the native window, so that stacking and visibility decide who receives it. The
// outcome is read from the harness's state, panels and beep count. Tests of time stamps and the
// wheel send their events straight to the window instead.
enum class Place
{
    BareSurface,
    Target,
    BandGripper,
    ToolbarBesideButtons,
    StatusBar,
    MessageLine
};

// A point of the given place, in the window's coordinates.
QPoint pointOn(const TrialWindowHarness &harness, Place place)
{
    // The points follow the window's current size, so the harness has to be shown and brought into
    // its state before they are asked for.
    const QWidget &window = harness.window;
    switch (place) {
    case Place::BareSurface:
        // Left of the target: at a client width of 688 the target begins at x = 219.
        return {20, window.height() / 2};
    case Place::Target:
        return harness.target().geometry().center();
    case Place::BandGripper:
        // The toolbar begins at x = 9 within the band, so x = 4 hits the band itself.
        return {4, 12};
    case Place::ToolbarBesideButtons:
        // The two buttons end at x = 55 (9 + 23 + 23), well left of the window's middle.
        return {window.width() / 2, 12};
    case Place::StatusBar:
        // The status bar is 19 pixels high, so 6 above the bottom edge lies within it.
        return {50, window.height() - 6};
    case Place::MessageLine:
        return harness.messageLine().geometry().center();
    }
    // No listed place gets here; a value outside the enumeration would yield the point (0, 0).
    return {};
}

// Sends a press and a release. The window must have been shown before, since windowHandle() is
// null until the native window exists.
void press(TrialWindowHarness &harness, Qt::MouseButton button, QPoint at)
{
    // Through the window system's side, so the press lands wherever the
    // window's own hit testing puts it.
    QTest::mouseClick(harness.window.windowHandle(), button, Qt::NoModifier, at);
}

} // namespace

// Lets a Place be stored in a test table's column. The macro has to stand outside any namespace
// and ahead of the first use as a column type.
Q_DECLARE_METATYPE(Place)

class MouseRoutingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pressTriggersOnlyOnBareSurfaceOrTarget_data();
    void pressTriggersOnlyOnBareSurfaceOrTarget();
    void toolbarButtonsRunOnlyTheirCommand();
    void doubleClickAfterResultArmsAndFalseStarts();
    void doubleClickOnShownTargetReactsAndArms();
    void wheelDoesNothing();
    void pressHandsItsTimeStampThrough_data();
    void pressHandsItsTimeStampThrough();
};

// Ten places and states for each of five buttons, 50 rows in all. Where nothing triggers, the
// state after equals the state before, and the test then also compares the message.
void MouseRoutingTest::pressTriggersOnlyOnBareSurfaceOrTarget_data()
{
    QTest::addColumn<State>("before");
    QTest::addColumn<Place>("place");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<State>("after");

    // Back and forward are expected to do nothing even on the bare surface or the target.
    const struct
    {
        const char *name;
        Qt::MouseButton button;
        bool triggers;
    } buttons[] = {{"left", Qt::LeftButton, true},
                   {"right", Qt::RightButton, true},
                   {"middle", Qt::MiddleButton, true},
                   {"back", Qt::BackButton, false},
                   {"forward", Qt::ForwardButton, false}};

    for (const auto &b : buttons) {
        // The return type is spelled out as a reference: a deduced one would be a copy, which
        // QTestData does not allow, and the cells have to go into the row just added.
        const auto row = [&](const char *where) -> QTestData & {
            return QTest::addRow("%s, %s", b.name, where);
        };
        // Ready: the message line is shown and the target hidden.
        row("bare surface, ready") << State::Ready << Place::BareSurface << b.button
                                   << (b.triggers ? State::Waiting : State::Ready);
        row("shown message line, ready")
            << State::Ready << Place::MessageLine << b.button << State::Ready;
        row("band gripper, ready")
            << State::Ready << Place::BandGripper << b.button << State::Ready;
        row("toolbar beside its buttons, ready")
            << State::Ready << Place::ToolbarBesideButtons << b.button << State::Ready;
        row("status bar, ready") << State::Ready << Place::StatusBar << b.button << State::Ready;
        // Target up: the message line is hidden and its strip is bare surface.
        row("target, target up") << State::TargetUp << Place::Target << b.button
                                 << (b.triggers ? State::Result : State::TargetUp);
        // The same point as in the ready row for the message line, but with the line hidden the
        // press reaches the surface.
        row("hidden message line's strip, target up")
            << State::TargetUp << Place::MessageLine << b.button
            << (b.triggers ? State::Result : State::TargetUp);
        row("status bar, target up")
            << State::TargetUp << Place::StatusBar << b.button << State::TargetUp;
        // Result: the target stays up, and the shown message line covers it.
        row("target, result") << State::Result << Place::Target << b.button
                              << (b.triggers ? State::Waiting : State::Result);
        row("shown message line, result")
            << State::Result << Place::MessageLine << b.button << State::Result;
    }
}

void MouseRoutingTest::pressTriggersOnlyOnBareSurfaceOrTarget()
{
    QFETCH(State, before);
    QFETCH(Place, place);
    QFETCH(Qt::MouseButton, button);
    QFETCH(State, after);

    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(before);
    // Makes sure the starting state was reached, or an unchanged state later would prove nothing.
    QCOMPARE(harness.state(), before);
    const QString messageBefore = harness.messagePanel();

    press(harness, button, pointOn(harness, place));

    QCOMPARE(harness.state(), after);
    // A press that was swallowed must leave the message alone too; one that triggers may replace
    // it.
    if (after == before)
        QCOMPARE(harness.messagePanel(), messageBefore);
    // No row starts in Waiting, so a beep could only come from a second trigger, for instance by
    // the release.
    QCOMPARE(harness.beeper.beeps, 0);
}

void MouseRoutingTest::toolbarButtonsRunOnlyTheirCommand()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(State::Result);
    auto *clear = &harness.child<QToolButton>("tbClearResult");

    // The button's rectangle is in its own coordinates, and the button sits inside the toolbar, so
    // the centre has to be mapped to the window.
    const QPoint onClear = clear->mapTo(&harness.window, clear->rect().center());

    // Other buttons neither run the command nor reach the surface beneath.
    press(harness, Qt::RightButton, onClear);
    press(harness, Qt::MiddleButton, onClear);
    // On the bare surface either button would have armed from Result, so the unchanged state shows
    // that nothing fell through.
    QCOMPARE(harness.state(), State::Result);
    QCOMPARE(harness.messagePanel(), QStringLiteral("press any key"));

    press(harness, Qt::LeftButton, onClear);

    QCOMPARE(harness.state(), State::Result);
    QCOMPARE(harness.messagePanel(), QStringLiteral("result table clean"));
    QCOMPARE(harness.messageLine().text(), QString());

    // The cleared, empty message line still covers its strip.
    press(harness, Qt::LeftButton, pointOn(harness, Place::MessageLine));
    QCOMPARE(harness.state(), State::Result);
}

void MouseRoutingTest::doubleClickAfterResultArmsAndFalseStarts()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(State::Result);

    // Two full clicks: the first press arms from Result, and the second falls into the delay as a
    // false start. Qt delivers that second press as a MouseButtonDblClick, so it must count as a
    // press as well.
    QTest::mouseDClick(harness.window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       pointOn(harness, Place::BareSurface));

    QCOMPARE(harness.state(), State::Waiting);
    QCOMPARE(harness.beeper.beeps, 1);
    QCOMPARE(harness.messagePanel(), QStringLiteral("earlier"));
}

void MouseRoutingTest::doubleClickOnShownTargetReactsAndArms()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(State::TargetUp);
    harness.ticks.value += 250;

    // The first press ends the trial at 250 ms, and the second arms the next one from Result.
    // Neither falls into a delay, so there is no beep, and the time stays on the panel.
    QTest::mouseDClick(harness.window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       pointOn(harness, Place::Target));

    QCOMPARE(harness.state(), State::Waiting);
    QCOMPARE(harness.timePanel(), QStringLiteral("0.250 sec"));
    QCOMPARE(harness.messageLine().text(), QStringLiteral("shooter set.. !"));
    QCOMPARE(harness.beeper.beeps, 0);
}

void MouseRoutingTest::wheelDoesNothing()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    const QPoint at = pointOn(harness, Place::BareSurface);

    // Turned upward over the bare surface, where a button press would arm.
    QWheelEvent wheel(at, harness.window.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&harness.window, &wheel);

    QCOMPARE(harness.state(), State::Ready);
}

void MouseRoutingTest::pressHandsItsTimeStampThrough_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Place>("place");

    QTest::newRow("left on the target")
        << QEvent::MouseButtonPress << Qt::LeftButton << Place::Target;
    QTest::newRow("right on the bare surface")
        << QEvent::MouseButtonPress << Qt::RightButton << Place::BareSurface;
    QTest::newRow("middle on the target")
        << QEvent::MouseButtonPress << Qt::MiddleButton << Place::Target;
    // Sent alone, without the first press, so the double-click event itself has to stop the time
    // and hand over its stamp.
    QTest::newRow("second press of a double click")
        << QEvent::MouseButtonDblClick << Qt::LeftButton << Place::Target;
}

void MouseRoutingTest::pressHandsItsTimeStampThrough()
{
    QFETCH(QEvent::Type, type);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Place, place);

    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(State::TargetUp);
    const quint32 targetUp = harness.ticks.value;
    // Taken in 180 ms after the target came up, handled 90 ms later.
    harness.ticks.value += 270;

    // To the window's surface, which a press on the target reaches too.
    const QPoint at = pointOn(harness, place);
    // Button and buttons are the same, as when one button goes down with no other held.
    QMouseEvent press(type, at, harness.window.mapToGlobal(at), button, button, Qt::NoModifier);
    press.setTimestamp(targetUp + 180);
    QCoreApplication::sendEvent(&harness.window, &press);

    QCOMPARE(harness.state(), State::Result);
    // Stamped at T + 180 and handled at T + 270: counting from the handling would show 0.270 sec.
    QCOMPARE(harness.timePanel(), QStringLiteral("0.180 sec"));
}

QTEST_MAIN(MouseRoutingTest)
#include "tst_mouserouting.moc"
