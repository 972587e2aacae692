// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrialWindowHarness.h"

#include "engine/TickCounter.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using zask::test::TrialWindowHarness;
using State = TrialWindowHarness::State;

// On a real X server: the target must be on the screen the moment it is
// shown, before the event loop has had another turn.
class TargetOnScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownTargetIsOnScreenAtOnce();
    void serverStampOfTheDrawingBecomesTheStartTick();
    void pressHandledBeforeTheStampWaitsForIt();
};

namespace {

// The system's clock, with one reading set back a second when asked: the
// start tick read before drawing then lies well before the server's stamp of
// the drawing, and a stamp that is taken shows in the start tick.
class SetBackTicks final : public zask::TickCounter
{
public:
    quint32 now() override
    {
        const quint32 reading = clock.now();
        if (!setBackNextReading)
            return reading;
        setBackNextReading = false;
        return reading - 1000;
    }

    zask::MonotonicTickCounter clock;
    bool setBackNextReading = false;
};

} // namespace

void TargetOnScreenTest::shownTargetIsOnScreenAtOnce()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(State::Waiting);

    harness.expireDelay();
    const QImage screen = harness.window.screen()->grabWindow(harness.window.winId()).toImage();
    const QString saved = QDir::current().absoluteFilePath(QStringLiteral("target-on-screen.png"));
    screen.save(saved);
    qInfo("screenshot: %s", qPrintable(saved));

    const qreal ratio = screen.devicePixelRatio();
    const auto pixel = [&](QPoint at) {
        return screen.pixelColor((QPointF(at) * ratio).toPoint());
    };
    const QRect target = harness.target().geometry();
    const QPoint centre = target.center();
    const QColor ground = harness.window.palette().color(QPalette::Highlight);

    QCOMPARE(pixel(centre), QColor(Qt::yellow));
    QCOMPARE(pixel({centre.x(), target.top()}), QColor(Qt::black));
    QCOMPARE(pixel({target.left(), centre.y()}), QColor(Qt::black));
    QCOMPARE(pixel({centre.x(), target.bottom()}), QColor(Qt::black));
    QCOMPARE(pixel({centre.x(), target.top() + 3}), QColor(Qt::yellow));
    // Around the disc, and in the square's corners, the window's ground.
    QCOMPARE(pixel({centre.x(), target.top() - 3}), ground);
    QCOMPARE(pixel(target.topLeft() + QPoint(10, 10)), ground);
    QCOMPARE(pixel({target.right() + 3, centre.y()}), ground);
}

void TargetOnScreenTest::serverStampOfTheDrawingBecomesTheStartTick()
{
    SetBackTicks ticks;
    zask::test::FakeRandomSource random;
    zask::test::FakeBeeper beeper;
    zask::TfmZaskzask window(ticks, random, beeper);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(window.engine().state(), zask::TrialEngine::State::Waiting);

    ticks.setBackNextReading = true;
    const quint32 beforeDrawing = ticks.clock.now();
    QMetaObject::invokeMethod(window.findChild<zask::PreciseTimer *>("Timer1"), "timeout");
    const quint32 readBeforeDrawing = window.engine().startTick();
    // The set-back reading was taken between the two readings around it.
    const quint32 afterShowing = ticks.clock.now();
    QVERIFY2(quint32(readBeforeDrawing + 1000 - beforeDrawing) <=
                 quint32(afterShowing - beforeDrawing),
             qPrintable(QStringLiteral("start tick %1, clock %2 to %3")
                            .arg(readBeforeDrawing)
                            .arg(beforeDrawing)
                            .arg(afterShowing)));

    QTRY_VERIFY_WITH_TIMEOUT(window.engine().startTick() != readBeforeDrawing, 2000);
    const quint32 stamped = window.engine().startTick();
    const quint32 afterwards = ticks.clock.now();
    // On the same clock as the program's ticks. A server that reads the
    // kernel's coarse clock, where that ticks every millisecond, may stamp a
    // millisecond behind the fine one.
    const quint32 earliest = beforeDrawing - 1;
    QVERIFY2(quint32(stamped - earliest) <= quint32(afterwards - earliest),
             qPrintable(QStringLiteral("stamp %1, clock %2 to %3")
                            .arg(stamped)
                            .arg(beforeDrawing)
                            .arg(afterwards)));

    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(window.engine().state(), zask::TrialEngine::State::Result);
    QCOMPARE(window.engine().startTick(), stamped);
}

// A press handled before the server's stamp of the drawing has come in is
// judged against it: a press the server saw before it began drawing is a
// false start, one after counts from the stamp.
void TargetOnScreenTest::pressHandledBeforeTheStampWaitsForIt()
{
    SetBackTicks ticks;
    zask::test::FakeRandomSource random;
    zask::test::FakeBeeper beeper;
    zask::TfmZaskzask window(ticks, random, beeper);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Space);
    ticks.setBackNextReading = true;
    QMetaObject::invokeMethod(window.findChild<zask::PreciseTimer *>("Timer1"), "timeout");
    const quint32 readBeforeDrawing = window.engine().startTick();

    // The event loop has not had the stamp yet.
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(window.engine().state(), zask::TrialEngine::State::TargetUp);
    QVERIFY(window.engine().results().empty());
    QCOMPARE(beeper.beeps, 0);

    QTRY_VERIFY_WITH_TIMEOUT(!window.engine().results().empty() || beeper.beeps > 0, 2000);
    const quint32 start = window.engine().startTick();
    if (beeper.beeps > 0) {
        // The server drew after the press was handled.
        QVERIFY(start != readBeforeDrawing);
        QCOMPARE(window.engine().state(), zask::TrialEngine::State::TargetUp);
        return;
    }
    // From the stamp, or, where it came after the wait, from the set-back
    // reading a second before.
    const quint32 elapsed = window.engine().stopTick() - start;
    QCOMPARE(window.engine().results().front().signedMilliseconds(), qint32(elapsed));
    if (start == readBeforeDrawing)
        QVERIFY2(elapsed >= 1000, qPrintable(QString::number(elapsed)));
    else
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
}

QTEST_MAIN(TargetOnScreenTest)
#include "tst_targetonscreen.moc"
