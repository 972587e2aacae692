// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModalBoxAnswerer.h"
#include "TrialWindowHarness.h"

#include "window/ErrorReporter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using zask::ErrorReporter;
using zask::test::answerNextBox;
using zask::test::SeenBox;
using zask::test::TrialWindowHarness;
using State = TrialWindowHarness::State;

// Tests the error box in two ways: the rule for its text by itself, from a table of messages, and
// the whole path from a beep that fails inside a key handler, through the box, back to the running
// trial. The second test drives a real window on fake ticks and a fake beeper, so the failure can
// be laid down beforehand and the same trial carried on to its result once the box is closed.
class ErrorBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textGetsAFullStopUnlessItEndsInOneOrLower_data();
    void textGetsAFullStopUnlessItEndsInOneOrLower();
    void errorInAHandlerShowsTheStopBoxAndTheWindowGoesOn();
};

void ErrorBoxTest::textGetsAFullStopUnlessItEndsInOneOrLower_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("ends in a letter")
        << QStringLiteral("Class not registered") << QStringLiteral("Class not registered.");
    QTest::newRow("ends in a digit") << QStringLiteral("error 7") << QStringLiteral("error 7.");
    QTest::newRow("ends in a full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
    // The rows pin a comparison of the last character's code with that of the full stop, 46. Space
    // (32), exclamation mark (33), closing parenthesis (41), comma (44) and hyphen (45) are lower
    // and stay as they are, while slash (47), digits, question mark (63) and letters get a full
    // stop.
    QTest::newRow("ends in a space") << QStringLiteral("odd ") << QStringLiteral("odd ");
    QTest::newRow("ends in an exclamation mark")
        << QStringLiteral("Zask!") << QStringLiteral("Zask!");
    QTest::newRow("ends in a comma") << QStringLiteral("a, b,") << QStringLiteral("a, b,");
    QTest::newRow("ends in a hyphen") << QStringLiteral("x-") << QStringLiteral("x-");
    QTest::newRow("ends in a closing parenthesis")
        << QStringLiteral("(none)") << QStringLiteral("(none)");
    QTest::newRow("ends in a slash, above the full stop")
        << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("ends in a question mark") << QStringLiteral("why?") << QStringLiteral("why?.");
    QTest::newRow("ends in a letter beyond ASCII")
        << QStringLiteral("Größe") << QStringLiteral("Größe.");
}

void ErrorBoxTest::textGetsAFullStopUnlessItEndsInOneOrLower()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorReporter::boxText(message), shown);
}

void ErrorBoxTest::errorInAHandlerShowsTheStopBoxAndTheWindowGoesOn()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(State::Waiting);
    harness.beeper.failure = "the speaker is gone";
    // Grabbed on purpose, so that the check on mouseGrabbed below can tell whether the box was
    // still cut off from the mouse.
    harness.window.grabMouse();

    SeenBox seen;
    // Must be set up before the key press, because the box opens and is answered within that
    // keyClick.
    answerNextBox(seen);
    // A false start: the beep fails inside the key handler.
    QTest::keyClick(&harness.window, Qt::Key_Space);

    QVERIFY(seen.shown);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.caption, QGuiApplication::applicationDisplayName());
    QVERIFY(!seen.caption.isEmpty());
    QCOMPARE(seen.text, QStringLiteral("the speaker is gone."));
    QVERIFY(!seen.mouseGrabbed);

    // The trial went on behind the box and the window still answers.
    harness.beeper.failure.clear();
    QCOMPARE(harness.state(), State::Waiting);
    harness.expireDelay();
    QCOMPARE(harness.state(), State::TargetUp);
    QTest::keyClick(&harness.window, Qt::Key_Space);
    QCOMPARE(harness.state(), State::Result);
    // The minus marks a false start: the early press counted against the trial even though its
    // beep failed.
    QVERIFY(harness.timePanel().startsWith(QLatin1Char('-')));
}

QTEST_MAIN(ErrorBoxTest)
#include "tst_errorbox.moc"
