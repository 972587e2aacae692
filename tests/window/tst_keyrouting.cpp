// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrialWindowHarness.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

using zask::test::TrialWindowHarness;
using State = TrialWindowHarness::State;

namespace {

// Sends key events to a freshly shown trial window and checks which of them trigger it and from
// what moment a reaction is timed. A trigger in Ready arms the delay and leads to Waiting; in
// Waiting it is a false start that beeps and changes no state; in TargetUp it ends the trial in
// Result with a time. The tests read this chain back from the harness's state, beep count and
// panels, and move its tick value by hand. A lone press without a release or extra modifier
// presses keeps the number of triggers countable.
void pressOnly(QWidget &window, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::simulateEvent(&window, true, key, modifiers, QString(), false);
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table for its
// namesake, which then runs once per row. Each run builds its own harness, so no state carries
// over.
class KeyRoutingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyPressTriggersUnlessDialogNavigation_data();
    void keyPressTriggersUnlessDialogNavigation();
    void heldKeyTriggersWithEachRepeat();
    void escapeTriggersAndThenClosesTheWindow();
    void altF4IsTwoTriggersAndKeepsTheWindow();
    void keysNeverReachShortcuts();
    void keyPressHandsItsTimeStampThrough_data();
    void keyPressHandsItsTimeStampThrough();
    void repeatCountsFromItsHandling_data();
    void repeatCountsFromItsHandling();
};

void KeyRoutingTest::keyPressTriggersUnlessDialogNavigation_data()
{
    // Names and types must match the QFETCH lines of the test. A lone enumerator such as
    // Qt::ShiftModifier is therefore wrapped into Qt::KeyboardModifiers, while two joined by |
    // already have that type.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("triggers");

    const Qt::KeyboardModifiers none;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << false;
    // Shift+Tab can arrive under either key code, and both must count as navigation.
    QTest::newRow("Shift+Tab as Backtab")
        << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Shift+Tab as Tab")
        << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    // With Ctrl held, Tab is no longer dialog navigation and triggers like other keys.
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier)
                              << true;
    QTest::newRow("Ctrl+Shift+Tab")
        << int(Qt::Key_Backtab) << (Qt::ControlModifier | Qt::ShiftModifier) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << true;
    // A modifier pressed by itself is a key press too, which is why Alt+F4 amounts to two triggers
    // further down.
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << Qt::KeyboardModifiers(Qt::AltModifier)
                               << true;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << true;
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control)
                                << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("F10") << int(Qt::Key_F10) << none << true;
    QTest::newRow("menu key") << int(Qt::Key_Menu) << none << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true;
    QTest::newRow("arrow left") << int(Qt::Key_Left) << none << true;
    QTest::newRow("arrow down") << int(Qt::Key_Down) << none << true;
    QTest::newRow("space") << int(Qt::Key_Space) << none << true;
    QTest::newRow("letter with Shift")
        << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
}

void KeyRoutingTest::keyPressTriggersUnlessDialogNavigation()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, triggers);

    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    // The focus has to start on the window itself, or the comparison at the end would say nothing
    // about Tab.
    QCOMPARE(QApplication::focusWidget(), &harness.window);

    // One press of one key, exactly as the keyboard reports it; QTest's
    // keyPress would press every modifier as a key of its own first.
    pressOnly(harness.window, key, modifiers);
    QTest::simulateEvent(&harness.window, false, key, modifiers, QString(), false);

    QCOMPARE(harness.state(), triggers ? State::Waiting : State::Ready);
    QCOMPARE(harness.messagePanel(), triggers ? QStringLiteral("shooter set.. !") : QString());
    // A release that triggered as well would be a false start in Waiting and beep, so zero shows
    // that the press alone counted.
    QCOMPARE(harness.beeper.beeps, 0);
    // Dialog navigation has nowhere to go: the focus stays where it was.
    QCOMPARE(QApplication::focusWidget(), &harness.window);
}

void KeyRoutingTest::heldKeyTriggersWithEachRepeat()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());

    // The harness starts in Ready, so this press arms without a beep; the two events after it
    // carry the auto-repeat flag and account for the two beeps.
    pressOnly(harness.window, Qt::Key_A, Qt::NoModifier);
    QTest::simulateEvent(&harness.window, true, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"),
                         true);
    QTest::simulateEvent(&harness.window, true, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"),
                         true);

    // The first press arms; each repeat during the delay is a false start.
    QCOMPARE(harness.state(), State::Waiting);
    QCOMPARE(harness.beeper.beeps, 2);
    QCOMPARE(harness.messagePanel(), QStringLiteral("earlier"));
}

void KeyRoutingTest::escapeTriggersAndThenClosesTheWindow()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    // Starting in Waiting makes the trigger audible: from Ready, Escape would just arm and leave
    // no beep to count.
    harness.enter(State::Waiting);

    QTest::keyClick(&harness.window, Qt::Key_Escape);

    // The trigger ran at once, as a false start; the window only goes when
    // the event loop takes up the request to close.
    QCOMPARE(harness.beeper.beeps, 1);
    QCOMPARE(harness.messagePanel(), QStringLiteral("earlier"));
    QVERIFY(harness.window.isVisible());
    QTRY_VERIFY(!harness.window.isVisible());
}

void KeyRoutingTest::altF4IsTwoTriggersAndKeepsTheWindow()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());

    // Alt arms from Ready, and F4 then falls into the delay: two triggers, but one beep.
    pressOnly(harness.window, Qt::Key_Alt, Qt::AltModifier);
    pressOnly(harness.window, Qt::Key_F4, Qt::AltModifier);
    // A queued request to close, such as Escape makes, would be carried out here; without this
    // turn of the event loop the window would still be visible either way.
    QCoreApplication::processEvents();

    QCOMPARE(harness.state(), State::Waiting);
    QCOMPARE(harness.beeper.beeps, 1);
    QVERIFY(harness.window.isVisible());
}

void KeyRoutingTest::keysNeverReachShortcuts()
{
    TrialWindowHarness harness;
    QShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Q")), &harness.window);
    // The spy counts from its creation on, so it has to exist before the key is sent.
    QSignalSpy activations(&shortcut, &QShortcut::activated);
    QVERIFY(harness.showAndWait());

    // keyClick presses Ctrl as a key of its own first, which arms; the Q after it is a false start
    // and leaves the state at Waiting.
    QTest::keyClick(&harness.window, Qt::Key_Q, Qt::ControlModifier);

    QCOMPARE(activations.count(), 0);
    QCOMPARE(harness.state(), State::Waiting);
}

void KeyRoutingTest::keyPressHandsItsTimeStampThrough_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    QTest::newRow("Alt of Alt+F4") << int(Qt::Key_Alt) << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("F4 of Alt+F4") << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void KeyRoutingTest::keyPressHandsItsTimeStampThrough()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(State::TargetUp);
    const quint32 targetUp = harness.ticks.value;
    // Taken in 250 ms after the target came up, handled 150 ms later.
    harness.ticks.value += 400;

    // Built by hand so that the test can choose the time stamp.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    press.setTimestamp(targetUp + 250);
    QApplication::sendEvent(&harness.window, &press);

    QCOMPARE(harness.state(), State::Result);
    // With the target up at tick T, the press is stamped T + 250 and handled at T + 400. Counting
    // from the handling would show 0.400 sec.
    QCOMPARE(harness.timePanel(), QStringLiteral("0.250 sec"));
}

void KeyRoutingTest::repeatCountsFromItsHandling_data()
{
    QTest::addColumn<QString>("stampedWith");

    // Qt's Wayland plugin makes the repeats and stamps them with the first press.
    QTest::newRow("the held key's first press, from before the target") << "first press";
    QTest::newRow("its own moment, as X servers stamp repeats") << "its own moment";
}

// A repeat is timed by the clock at its handling, whatever its stamp says, because the stamp may
// be that of the first press. Both rows must therefore end with the same time.
void KeyRoutingTest::repeatCountsFromItsHandling()
{
    QFETCH(QString, stampedWith);

    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(State::Waiting);
    // Held down during the delay: its first press and a repeat are false starts.
    const quint32 heldFrom = harness.ticks.value;
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    first.setTimestamp(heldFrom);
    // Handled one tick after its stamp, still within the delay.
    harness.ticks.value += 1;
    QApplication::sendEvent(&harness.window, &first);
    QCOMPARE(harness.beeper.beeps, 1);
    harness.ticks.value += 500;
    QKeyEvent early(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
    // This repeat bears the first press's stamp and is a false start of its own, the second beep.
    early.setTimestamp(heldFrom);
    QApplication::sendEvent(&harness.window, &early);
    QCOMPARE(harness.beeper.beeps, 2);
    harness.expireDelay();
    QCOMPARE(harness.state(), State::TargetUp);
    const quint32 targetUp = harness.ticks.value;

    // The repeat that comes 300 ms after the target, handled at once.
    harness.ticks.value += 300;
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
    // Neither stamp may show in the result: heldFrom lies before the target and would make a false
    // start, and targetUp + 290 would give 290 ms instead of 300.
    repeat.setTimestamp(stampedWith == QLatin1String("first press") ? heldFrom : targetUp + 290);
    QApplication::sendEvent(&harness.window, &repeat);

    QCOMPARE(harness.state(), State::Result);
    // A repeat's time is shown with a minus sign, unlike the plain press in
    // keyPressHandsItsTimeStampThrough.
    QCOMPARE(harness.timePanel(), QStringLiteral("-0.300 sec"));
    // Still the two beeps from the delay: the old stamp did not turn the repeat into a false
    // start.
    QCOMPARE(harness.beeper.beeps, 2);
}

// Creates the QApplication that widgets need and runs the slots. The moc file follows because a
// Q_OBJECT class declared in a source file needs its meta-object code included there.
QTEST_MAIN(KeyRoutingTest)
#include "tst_keyrouting.moc"
