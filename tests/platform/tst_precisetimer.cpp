// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/PreciseTimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using zask::PreciseTimer;

// Holds a repeating timer to its contract: no timeout before the interval is up, repeats until
// stopped, and a restart that counts anew. Each case builds its own timer, sets the interval
// before start(), and then waits in the event loop, where the timeouts are delivered.
class PreciseTimerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firesNoEarlierThanItsInterval()
    {
        PreciseTimer timer;
        QSignalSpy timeouts(&timer, &PreciseTimer::timeout);
        timer.setInterval(20);
        // Started before the timer, so the measured span covers the whole interval and an on-time
        // timeout cannot measure short.
        QElapsedTimer clock;
        clock.start();

        QVERIFY(timer.start());
        QVERIFY(timer.isActive());
        QVERIFY(timeouts.wait(2000));

        QVERIFY(clock.nsecsElapsed() >= 20'000'000);
    }

    void repeatsUntilStopped()
    {
        PreciseTimer timer;
        QSignalSpy timeouts(&timer, &PreciseTimer::timeout);
        timer.setInterval(5);
        QVERIFY(timer.start());

        QTRY_VERIFY_WITH_TIMEOUT(timeouts.count() >= 3, 2000);
        timer.stop();
        // Counted after stop(): the 30 ms that follow span six 5 ms intervals, so a timer still
        // running would raise the number.
        const int fired = timeouts.count();
        QTest::qWait(30);

        QVERIFY(!timer.isActive());
        QCOMPARE(timeouts.count(), fired);
    }

    // Stopping from the timeout itself is how a one-shot delay is used.
    void stoppedInItsOwnTimeoutFiresOnce()
    {
        PreciseTimer timer;
        int fired = 0;
        connect(&timer, &PreciseTimer::timeout, &timer, [&] {
            ++fired;
            timer.stop();
        });
        timer.setInterval(2);
        QVERIFY(timer.start());

        QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 2000);
        QTest::qWait(20);
        QCOMPARE(fired, 1);
    }

    void restartCountsTheNewIntervalFromTheRestart()
    {
        PreciseTimer timer;
        QSignalSpy timeouts(&timer, &PreciseTimer::timeout);
        timer.setInterval(5);
        QVERIFY(timer.start());
        // Two of the old 5 ms intervals pass here, so the timer is restarted after it has already
        // been firing.
        QTest::qWait(10);
        timer.stop();
        timer.setInterval(60);
        QElapsedTimer clock;
        clock.start();

        QVERIFY(timer.start());
        timeouts.clear();
        QVERIFY(timeouts.wait(2000));

        QVERIFY(clock.nsecsElapsed() >= 60'000'000);
    }
};

QTEST_GUILESS_MAIN(PreciseTimerTest)
#include "tst_precisetimer.moc"
