// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FakeTrialSurroundings.h"

#include "engine/TimeFormat.h"
#include "engine/TrialEngine.h"

#include <QTest>

#include <cstdlib>
#include <new>

// Lets a test make the next allocation fail, to see the engine through an
// out-of-memory reaction without touching its code.
static bool failNextAllocation = false;

// Replaces the global allocation for the whole test program, Qt Test's C++ allocations included,
// so the flag should be up only around the one call under test.
void *operator new(std::size_t size)
{
    // The flag falls before the throw, so exactly one allocation fails and the handling of the
    // failure can allocate again.
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    // malloc may return null for a size of zero, but operator new must give a real pointer, hence
    // at least one byte.
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

// GCC 14 follows Qt's inlined `new` into these and takes the free() for a
// mismatch: it cannot see that the replaced operator new above mallocs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *memory) noexcept
{
    // Memory from the operator new above comes from malloc, so it has to go back through free.
    std::free(memory);
}

// The compiler may call this form where it knows the size; it must release in the same way as the
// one without.
void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}
#pragma GCC diagnostic pop

namespace zask::test {

using State = TrialEngine::State;

// The engine with fakes all round, and the few moves every test is made of.
struct TrialRig
{
    // The tables below count this clock from zero.
    TrialRig()
    {
        ticks.value = 0;
        // Every rig therefore starts in Ready with one seeding done and the greeting already in
        // its log. Tests that compare the log take it first or expect that line.
        engine.Create();
    }

    // Queues the delay's step and presses. It arms only from Ready or Result; during the delay the
    // same press would be a false start and the step would stay queued. The step goes behind any
    // already waiting, which are drawn first.
    void arm(int step = 0)
    {
        random.steps.push_back(step);
        engine.Shoot();
    }
    // Plays the delay running out: the clock is set first because the timer handler reads it as
    // the start tick. No real time passes, and each trial may start at the same tick again.
    void showTarget(quint32 atTick = 10000)
    {
        ticks.value = atTick;
        engine.Timer1Timer();
    }
    // Counts from the engine's own start tick, so it is right after the onset has been moved as
    // well. The press has no stamp, so the clock set here becomes the stop tick.
    void reactAfter(quint32 milliseconds)
    {
        ticks.value = engine.startTick() + milliseconds;
        engine.Shoot();
    }
    // Runs one trial from arming to its result, with the false starts pressed during the delay,
    // where they mark the trial. It needs the engine in Ready or Result.
    void completeTrial(quint32 milliseconds, int falseStarts = 0)
    {
        arm();
        for (int i = 0; i < falseStarts; ++i)
            engine.Shoot();
        showTarget();
        reactAfter(milliseconds);
    }

    // The order of these members matters: the fakes take a reference to the log and the engine
    // takes references to the fakes, so each must be built after what it refers to and destroyed
    // before it.
    EventLog log;
    FakeTrialView view{log};
    FakeTickCounter ticks{log};
    FakeRandomSource random;
    FakeBeeper beeper{log};
    TrialEngine engine{view, ticks, random, beeper};
};

} // namespace zask::test

using namespace zask;
using namespace zask::test;

// Lets the state travel through a test table's column and QFETCH.
Q_DECLARE_METATYPE(zask::TrialEngine::State)

class TrialEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creationOnlySeedsAndGreets()
    {
        // The rig runs the creation step; its log holds everything it did.
        TrialRig rig;

        // One line is the whole log, so creation reads no clock and leaves the target, the timer
        // and the panels alone.
        QCOMPARE(rig.log.take(), QStringList{QStringLiteral("line=Press any key to start!")});
        QCOMPARE(rig.random.seedings, 1);
        QCOMPARE(rig.engine.state(), State::Ready);
        QVERIFY(rig.engine.results().empty());
        QVERIFY(!rig.engine.falseStart());
    }

    // Each transition of the cycle, with every effect in the order it must
    // come: the start tick before any display change, the stop tick before
    // anything else of the reaction.
    void cycleTransitions_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("action");
        QTest::addColumn<State>("expectedState");
        QTest::addColumn<QStringList>("expectedLog");

        // The interval is 2000 ms plus 7 steps of 10 ms, from the steps the test queues. The timer
        // is stopped before its interval changes and started as the very last effect.
        const QStringList arming{"message=shooter set.. !", "line=shooter set.. !",
                                 "target hidden",           "timer off",
                                 "interval=2070",           "timer on"};
        QTest::newRow("Ready, trigger: arms")
            << QStringList{} << "shoot" << State::Waiting << arming;
        QTest::newRow("Waiting, trigger: false start")
            << QStringList{"arm"} << "shoot" << State::Waiting
            << QStringList{"message=earlier", "beep"};
        QTest::newRow("Waiting, delay expires: target up")
            << QStringList{"arm"} << "expire" << State::TargetUp
            << QStringList{"tick", "target shown", "timer off", "line hidden", "message=Zask!"};
        // The clock moves on by 250 before each step: armed at 250, target up at 500, pressed at
        // 750, so the time is 0.250 sec.
        QTest::newRow("Target up, trigger: result")
            << QStringList{"arm", "expire"} << "shoot" << State::Result
            << QStringList{"tick", "time=0.250 sec", "line=your 1. action time is 0.250 sec",
                           "line shown", "message=press any key"};
        QTest::newRow("Result, trigger: arms the next trial")
            << QStringList{"arm", "expire", "shoot"} << "shoot" << State::Waiting << arming;
        // A press's time stamp changes nothing but the stop tick.
        QTest::newRow("Ready, stamped trigger: arms")
            << QStringList{} << "stamped shoot" << State::Waiting << arming;
        QTest::newRow("Waiting, stamped trigger: false start")
            << QStringList{"arm"} << "stamped shoot" << State::Waiting
            << QStringList{"message=earlier", "beep"};
        // The press is handled at 750 but stamped 730, and 730 - 500 gives 0.230 sec. The clock is
        // read all the same, as the "tick" shows.
        QTest::newRow("Target up, stamped trigger: result from the stamp")
            << QStringList{"arm", "expire"} << "stamped shoot" << State::Result
            << QStringList{"tick", "time=0.230 sec", "line=your 1. action time is 0.230 sec",
                           "line shown", "message=press any key"};
        // The stamp is 499, one before the start tick 500. The clock has to be read before the
        // stamp can be judged, so the log has a "tick" here that a false start during the delay
        // lacks.
        QTest::newRow("Target up, trigger stamped before the target: false start")
            << QStringList{"arm", "expire"} << "early stamped shoot" << State::TargetUp
            << QStringList{"tick", "message=earlier", "beep"};
        QTest::newRow("Result, stamped trigger: arms the next trial")
            << QStringList{"arm", "expire", "shoot"} << "stamped shoot" << State::Waiting << arming;
    }

    void cycleTransitions()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, action);
        QFETCH(State, expectedState);
        QFETCH(QStringList, expectedLog);

        TrialRig rig;
        // Two steps, because the rows that begin in Result arm a second time.
        rig.random.steps = {7, 7};
        auto perform = [&](const QString &step) {
            // Time passes before each step, so start and stop ticks differ and a swapped or
            // missing read would show in the result.
            rig.ticks.value += 250;
            if (step == QLatin1String("expire"))
                rig.engine.Timer1Timer();
            else if (step == QLatin1String("stamped shoot"))
                rig.engine.Shoot(rig.ticks.value - 20);
            else if (step == QLatin1String("early stamped shoot"))
                rig.engine.Shoot(rig.engine.startTick() - 1);
            else
                rig.engine.Shoot();
        };
        for (const QString &step : before)
            perform(step);
        // Drops what creation and the preparing steps logged, so only the action's own effects are
        // compared.
        rig.log.take();

        perform(action);

        QCOMPARE(rig.log.take(), expectedLog);
        QCOMPARE(rig.engine.state(), expectedState);
    }

    // Looks into the engine from inside its clock read: the table must still be empty then, so the
    // time storing takes can't lengthen the reaction.
    void stopTickIsReadBeforeTheResultIsStored()
    {
        TrialRig rig;
        rig.arm();
        rig.showTarget();
        // A count the test can't produce, so it fails if the clock is never read.
        std::size_t entriesAtStopTick = 99;
        // Set only after the target is up, because bringing it up reads the clock too.
        rig.ticks.onRead = [&] {
            entriesAtStopTick = rig.engine.results().size();
        };

        rig.reactAfter(180);

        QCOMPARE(entriesAtStopTick, std::size_t(0));
        QCOMPARE(rig.engine.results().size(), std::size_t(1));
    }

    // The target stays visible and the timer idle after a reaction; it is the next arming that
    // hides the one and starts the other.
    void resultStaysOnScreenUntilTheNextTrigger()
    {
        TrialRig rig;
        rig.completeTrial(300);
        QVERIFY(rig.view.targetVisible);
        QVERIFY(!rig.view.timerEnabled);

        rig.arm();

        QVERIFY(!rig.view.targetVisible);
        QVERIFY(rig.view.timerEnabled);
    }

    // Any number of false starts above zero gives the same mark. The row with two would come out
    // positive if each false start flipped the sign.
    void falseStartsMarkTheTrialOnce_data()
    {
        QTest::addColumn<int>("falseStarts");
        QTest::addColumn<qint32>("storedValue");
        QTest::addColumn<QString>("timePanel");

        QTest::newRow("none") << 0 << 234 << "0.234 sec";
        QTest::newRow("one") << 1 << -234 << "-0.234 sec";
        QTest::newRow("two") << 2 << -234 << "-0.234 sec";
        QTest::newRow("five") << 5 << -234 << "-0.234 sec";
    }

    // Presses during the delay must neither end it nor stop the timer. Each one beeps, and the
    // reaction that follows is stored once, negated: 234 ms becomes -234.
    void falseStartsMarkTheTrialOnce()
    {
        QFETCH(int, falseStarts);
        QFETCH(qint32, storedValue);
        QFETCH(QString, timePanel);

        TrialRig rig;
        rig.arm();
        for (int i = 0; i < falseStarts; ++i) {
            rig.engine.Shoot();
            QCOMPARE(rig.view.messagePanel, QStringLiteral("earlier"));
            QCOMPARE(rig.engine.state(), State::Waiting);
            QVERIFY(rig.view.timerEnabled);
        }
        QCOMPARE(rig.beeper.beeps, falseStarts);

        rig.showTarget();
        rig.reactAfter(234);

        QCOMPARE(rig.engine.results().size(), std::size_t(1));
        QCOMPARE(rig.engine.results().front().signedMilliseconds(), storedValue);
        QCOMPARE(rig.engine.results().front().isFalseStart(), falseStarts > 0);
        QCOMPARE(rig.view.timePanel, timePanel);
        // The reaction itself makes no sound, even in a marked trial.
        QCOMPARE(rig.beeper.beeps, falseStarts);
    }

    // Arming clears the mark: the first trial is stored as -200 and the second as plain 300.
    void falseStartIsForgottenByTheNextTrial()
    {
        TrialRig rig;
        rig.completeTrial(200, 1);
        rig.completeTrial(300);

        QCOMPARE(rig.engine.results().back().signedMilliseconds(), 300);
        QVERIFY(!rig.engine.results().back().isFalseStart());
        QCOMPARE(rig.view.timePanel, QStringLiteral("0.300 sec"));
    }

    // The interval is 2000 + 10 * step, so the last of the 300 steps, 299, gives 4990 ms and a
    // full 5 seconds is never reached.
    void delayIsTwoSecondsPlusTenMillisecondSteps_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("interval");

        QTest::newRow("shortest") << 0 << 2000;
        QTest::newRow("one step") << 1 << 2010;
        QTest::newRow("longest") << 299 << 4990;
    }

    void delayIsTwoSecondsPlusTenMillisecondSteps()
    {
        QFETCH(int, step);
        QFETCH(int, interval);

        TrialRig rig;
        rig.arm(step);

        QCOMPARE(rig.view.timerInterval, interval);
        QVERIFY(rig.view.timerEnabled);
    }

    // Each arming uses up one queued step, in order: 3, 250 and 41 give 2030, 4500 and 2410 ms.
    void delayIsDrawnAnewForEveryTrial()
    {
        TrialRig rig;
        rig.random.steps = {3, 250, 41};
        QList<int> intervals;
        for (int trial = 0; trial < 3; ++trial) {
            rig.engine.Shoot();
            intervals.append(rig.view.timerInterval);
            rig.showTarget();
            rig.reactAfter(200);
        }
        QCOMPARE(intervals, (QList<int>{2030, 4500, 2410}));
        // The one seeding is that of creation; arming must not seed again.
        QCOMPARE(rig.random.seedings, 1);
    }

    // The number in the text follows the size of the table, so after a clear the third trial is
    // called the first.
    void resultsAreNumberedAndNumberingRestartsAfterClearing()
    {
        TrialRig rig;
        rig.completeTrial(111);
        rig.completeTrial(222);
        QCOMPARE(rig.view.messageLine, QStringLiteral("your 2. action time is 0.222 sec"));

        rig.engine.tbClearResultClick();
        rig.completeTrial(333);

        QCOMPARE(rig.view.messageLine, QStringLiteral("your 1. action time is 0.333 sec"));
        QCOMPARE(rig.engine.results().size(), std::size_t(1));
    }

    // One row for each state, and one with a false start pending, since clearing may touch neither
    // the state nor that mark.
    void clearingKeepsTheStateAndTheTimePanel_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<State>("state");

        QTest::newRow("Ready") << QStringList{} << State::Ready;
        QTest::newRow("Waiting") << QStringList{"trial", "arm"} << State::Waiting;
        QTest::newRow("Waiting after a false start")
            << QStringList{"trial", "arm", "false start"} << State::Waiting;
        QTest::newRow("Target up") << QStringList{"trial", "arm", "expire"} << State::TargetUp;
        QTest::newRow("Result") << QStringList{"trial"} << State::Result;
    }

    // Brings the engine to the row's state, notes what has to survive, clears, and compares.
    // Beyond emptying the table, clearing may only write the message panel and the message line,
    // so the last time stays in its panel although its result is gone.
    void clearingKeepsTheStateAndTheTimePanel()
    {
        QFETCH(QStringList, steps);
        QFETCH(State, state);

        TrialRig rig;
        for (const QString &step : steps) {
            if (step == QLatin1String("trial"))
                rig.completeTrial(400);
            else if (step == QLatin1String("arm"))
                rig.arm();
            else if (step == QLatin1String("false start"))
                rig.engine.Shoot();
            else
                rig.showTarget();
        }
        // Read from the view rather than written out, as it differs by row: untouched in Ready,
        // and the 400 ms trial's text in the others.
        const QString timePanel = rig.view.timePanel;
        const bool falseStart = rig.engine.falseStart();
        rig.log.take();

        rig.engine.tbClearResultClick();

        QCOMPARE(rig.log.take(), (QStringList{"message=result table clean", "line="}));
        QCOMPARE(rig.engine.state(), state);
        QCOMPARE(rig.engine.falseStart(), falseStart);
        QVERIFY(rig.engine.results().empty());
        QCOMPARE(rig.view.timePanel, timePanel);
    }

    // A clear between a false start and its reaction loses the old results but not the mark: the
    // trial ends as -0.345 sec and is number 1 in the emptied table.
    void clearingDuringATrialLetsItRunOn()
    {
        TrialRig rig;
        rig.completeTrial(100);
        rig.completeTrial(200);
        rig.arm();
        rig.engine.Shoot();

        rig.engine.tbClearResultClick();
        rig.showTarget();
        rig.reactAfter(345);

        QCOMPARE(rig.engine.results().size(), std::size_t(1));
        QCOMPARE(rig.engine.results().front().signedMilliseconds(), -345);
        QCOMPARE(rig.view.messageLine, QStringLiteral("your 1. action time is -0.345 sec"));
    }

    // Milliseconds become seconds with three decimals, without grouping and with the separator the
    // engine was given.
    void reactionTimeTexts_data()
    {
        QTest::addColumn<quint32>("milliseconds");
        QTest::addColumn<bool>("falseStart");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("timePanel");

        QTest::newRow("zero") << 0u << false << QChar('.') << "0.000 sec";
        QTest::newRow("one millisecond") << 1u << false << QChar('.') << "0.001 sec";
        QTest::newRow("one and a half seconds") << 1500u << false << QChar('.') << "1.500 sec";
        QTest::newRow("false start") << 234u << true << QChar('.') << "-0.234 sec";
        // Zero can't carry a sign as an integer, so the mark must be kept apart from the number;
        // this row fails if the text or isFalseStart() is derived from the value being below zero.
        QTest::newRow("false start at zero keeps its mark")
            << 0u << true << QChar('.') << "-0.000 sec";
        QTest::newRow("comma separator") << 1234u << false << QChar(',') << "1,234 sec";
        QTest::newRow("comma after a false start") << 234u << true << QChar(',') << "-0,234 sec";
        QTest::newRow("a thousand seconds, no grouping")
            << 1000000u << false << QChar('.') << "1000.000 sec";
        // The largest value a signed 32-bit result can hold.
        QTest::newRow("largest positive time")
            << 2147483647u << false << QChar('.') << "2147483.647 sec";
        QTest::newRow("long false start") << 12345678u << true << QChar(',') << "-12345,678 sec";
    }

    // Runs a full trial for each time rather than calling the formatter, so both the panel and the
    // message line are checked to use the same text.
    void reactionTimeTexts()
    {
        QFETCH(quint32, milliseconds);
        QFETCH(bool, falseStart);
        QFETCH(QChar, separator);
        QFETCH(QString, timePanel);

        TrialRig rig;
        rig.engine.setDecimalSeparator(separator);
        rig.completeTrial(milliseconds, falseStart ? 1 : 0);

        QCOMPARE(rig.view.timePanel, timePanel);
        QCOMPARE(rig.view.messageLine, QStringLiteral("your 1. action time is ") + timePanel);
        QCOMPARE(rig.engine.results().front().isFalseStart(), falseStart);
    }

    // A new separator doesn't rewrite what is already on screen: 0.500 keeps its point, and the
    // next result has the comma.
    void separatorChangeAppliesToTheNextResult()
    {
        TrialRig rig;
        rig.completeTrial(500);
        rig.engine.setDecimalSeparator(QLatin1Char(','));
        QCOMPARE(rig.view.timePanel, QStringLiteral("0.500 sec"));

        rig.completeTrial(600);

        QCOMPARE(rig.view.timePanel, QStringLiteral("0,600 sec"));
    }

    // The counter is 32 bits wide and starts again at zero. Unsigned subtraction still gives the
    // right span: from 0xFFFFFF00 it is 256 ticks to the wrap and 100 more to 0x64, 356 together.
    void elapsedTimeSurvivesTheTickCounterWrapping_data()
    {
        QTest::addColumn<quint32>("startTick");
        QTest::addColumn<quint32>("stopTick");
        QTest::addColumn<qint32>("elapsed");

        QTest::newRow("no wrap") << 1000u << 1250u << 250;
        QTest::newRow("wraps during the reaction") << 0xFFFFFF00u << 0x00000064u << 356;
        QTest::newRow("starts at the last tick") << 0xFFFFFFFFu << 0x00000000u << 1;
    }

    // Sets the clock directly instead of using reactAfter(), so that the table's own tick values
    // reach the engine.
    void elapsedTimeSurvivesTheTickCounterWrapping()
    {
        QFETCH(quint32, startTick);
        QFETCH(quint32, stopTick);
        QFETCH(qint32, elapsed);

        TrialRig rig;
        rig.arm();
        rig.showTarget(startTick);
        rig.ticks.value = stopTick;
        rig.engine.Shoot();

        QCOMPARE(rig.engine.startTick(), startTick);
        QCOMPARE(rig.engine.stopTick(), stopTick);
        QCOMPARE(rig.engine.results().front().signedMilliseconds(), elapsed);
    }

    // Where the stop tick comes from: the press's own stamp where it is on
    // the engine's clock, else the clock read as the reaction is handled.
    void stopTickIsThePressStampWhereItFits_data()
    {
        QTest::addColumn<quint32>("startTick");
        QTest::addColumn<quint32>("stamp");
        QTest::addColumn<quint32>("handledAt");
        QTest::addColumn<qint32>("elapsed");

        // The rows at this limit only make sense while it is below 700000; above that the stamp
        // would lie before the target and count as a false start.
        constexpr quint32 oldest = TrialEngine::MaximumEventAgeMs;
        QTest::newRow("plausible stamp used") << 10000u << 10230u << 10250u << 230;
        QTest::newRow("stamp of the handling moment used") << 10000u << 10250u << 10250u << 250;
        QTest::newRow("no stamp: clock read") << 10000u << 0u << 10250u << 250;
        // One tick past the moment of handling is already too late, while a stamp equal to that
        // moment, in the row above, is used.
        QTest::newRow("stamp a tick in the future: clock read")
            << 10000u << 10251u << 10250u << 250;
        QTest::newRow("stamp far in the future: clock read")
            << 10000u << 10250u + 0x40000000u << 10250u << 250;
        QTest::newRow("stamp from another epoch: clock read")
            << 10000u << 3000000000u << 10250u << 250;
        // The press would be one tick older than the limit, so its stamp is dropped and the full
        // 700000 ms counts. One tick younger, in the next row, it is used: the limit itself still
        // fits.
        QTest::newRow("stamp older than a press can wait: clock read")
            << 10000u << 10000u + 700000u - oldest - 1 << 10000u + 700000u << 700000;
        QTest::newRow("stamp as old as a press can wait used")
            << 10000u << 10000u + 700000u - oldest << 10000u + 700000u << qint32(700000 - oldest);
        // Handled 65 seconds after it was made, the press still counts 10300 - 10000 = 300 ms. The
        // age limit has to leave room for such a wait.
        QTest::newRow("press queued behind a long export keeps its press time")
            << 10000u << 10300u << 10300u + 65000u << 300;
        QTest::newRow("wraps between start and stamp")
            << 0xFFFFFF00u << 0x00000064u << 0x00000100u << 356;
        // The stamp is 240 ticks after the start and the handling 32 ticks after the stamp, across
        // the wrap. Compared as plain numbers, the stamp would seem to lie in the future.
        QTest::newRow("wraps between stamp and handling")
            << 0xFFFFFF00u << 0xFFFFFFF0u << 0x00000010u << 240;
        // Zero means "no stamp", so a press at exactly that tick takes the clock's reading: 256
        // ticks to the wrap and 32 after it make 288.
        QTest::newRow("stamp at the counter's zero taken for none: clock read")
            << 0xFFFFFF00u << 0u << 0x00000020u << 288;
    }

    // Brings the target up at the start tick, then handles the press at a later one, so that stamp
    // and clock give different times and the result tells which was used.
    void stopTickIsThePressStampWhereItFits()
    {
        QFETCH(quint32, startTick);
        QFETCH(quint32, stamp);
        QFETCH(quint32, handledAt);
        QFETCH(qint32, elapsed);

        TrialRig rig;
        rig.arm();
        rig.showTarget(startTick);
        rig.ticks.value = handledAt;
        rig.log.take();

        rig.engine.Shoot(stamp);

        // The clock is read first in every row, even where the stamp then replaces its reading.
        QCOMPARE(rig.log.take().first(), QStringLiteral("tick"));
        // Added as unsigned numbers, so the expected stop tick wraps as the counter does.
        QCOMPARE(rig.engine.stopTick(), startTick + quint32(elapsed));
        QCOMPARE(rig.engine.results().front().signedMilliseconds(), elapsed);
        QCOMPARE(rig.engine.state(), State::Result);
    }

    // A press taken in before the target came up but handled after it is a
    // false start like any press during the delay, never a reaction: the
    // trial goes on, and the next press takes its time, marked.
    void pressTakenInBeforeTheTargetIsAFalseStart_data()
    {
        QTest::addColumn<quint32>("readBeforeDrawing");
        QTest::addColumn<quint32>("onset");
        QTest::addColumn<quint32>("stamp");
        QTest::addColumn<quint32>("handledAt");
        QTest::addColumn<bool>("early");

        QTest::newRow("stamped before the tick read before drawing")
            << 10000u << 10000u << 9990u << 10005u << true;
        QTest::newRow("stamped a tick before it") << 10000u << 10000u << 9999u << 10001u << true;
        // The bound is inclusive: a press at the very tick of the onset is a reaction of 0 ms, and
        // only an earlier one is a false start.
        QTest::newRow("stamped at it: a reaction of 0 ms")
            << 10000u << 10000u << 10000u << 10001u << false;
        // 0xFFFFFFF0 is the larger number but lies 32 ticks before 0x10, so the order has to be
        // judged by the difference and not by comparing the values.
        QTest::newRow("stamped before a reading past the wrap")
            << 0x00000010u << 0x00000010u << 0xFFFFFFF0u << 0x00000020u << true;
        // The onset moved to the frame's light: a press before it, handled
        // after its report came.
        QTest::newRow("stamped between the reading and the light")
            << 10000u << 10016u << 10009u << 10018u << true;
        QTest::newRow("stamped at the light: a reaction of 0 ms")
            << 10000u << 10016u << 10016u << 10018u << false;
    }

    void pressTakenInBeforeTheTargetIsAFalseStart()
    {
        QFETCH(quint32, readBeforeDrawing);
        QFETCH(quint32, onset);
        QFETCH(quint32, stamp);
        QFETCH(quint32, handledAt);
        QFETCH(bool, early);

        TrialRig rig;
        rig.arm();
        rig.showTarget(readBeforeDrawing);
        // The onset is accepted only if it has already passed when it is reported, so the clock is
        // moved just beyond it. Where the onset equals the first reading, the start tick stays the
        // same.
        rig.ticks.value = onset + 1;
        rig.engine.takeDrawingTick(onset);
        QCOMPARE(rig.engine.startTick(), onset);
        rig.ticks.value = handledAt;

        rig.engine.Shoot(stamp);

        // The rows with a press exactly at the onset end here, as a result of zero and without a
        // beep.
        if (!early) {
            QCOMPARE(rig.engine.state(), State::Result);
            QCOMPARE(rig.view.timePanel, QStringLiteral("0.000 sec"));
            QCOMPARE(rig.beeper.beeps, 0);
            return;
        }
        // The trial goes on as if the press had come during the delay: the target stays up,
        // nothing is stored, and the message line remains hidden.
        QCOMPARE(rig.engine.state(), State::TargetUp);
        QCOMPARE(rig.view.messagePanel, QStringLiteral("earlier"));
        QCOMPARE(rig.beeper.beeps, 1);
        QVERIFY(rig.engine.results().empty());
        QVERIFY(rig.view.targetVisible);
        QVERIFY(!rig.view.messageLineVisible);

        rig.ticks.value = onset + 180;
        // The next press counts from the onset by its own stamp, 170 ms and not the 180 at which
        // it is handled, and carries the mark the early press left.
        rig.engine.Shoot(onset + 170);
        QCOMPARE(rig.view.messageLine, QStringLiteral("your 1. action time is -0.170 sec"));
        QCOMPARE(rig.engine.state(), State::Result);
        QCOMPARE(rig.beeper.beeps, 1);
    }

    // Joins stamp, mark and number in one trial: 20210 - 20000 is 210, negated for the false
    // start, in the second row of the table.
    void stampedReactionAfterAFalseStartIsNegatedAndNumbered()
    {
        TrialRig rig;
        rig.completeTrial(400);
        rig.arm();
        // During the delay any press is a false start; its stamp is not needed to tell.
        rig.engine.Shoot(rig.ticks.value);
        QCOMPARE(rig.beeper.beeps, 1);
        rig.showTarget(20000);
        rig.ticks.value = 20300;

        rig.engine.Shoot(20210);

        QCOMPARE(rig.engine.results().back().signedMilliseconds(), -210);
        QCOMPARE(rig.view.messageLine, QStringLiteral("your 2. action time is -0.210 sec"));
    }

    // The display server's stamp of the moment it began drawing the target
    // replaces the tick read before drawing, if it lies between that tick
    // and the moment it arrives.
    void drawingStampInsideItsSpanIsTaken_data()
    {
        QTest::addColumn<quint32>("readBeforeDrawing");
        QTest::addColumn<quint32>("stamp");
        QTest::addColumn<quint32>("arrivesAt");
        QTest::addColumn<quint32>("startTick");

        QTest::newRow("inside: taken") << 10000u << 10002u << 10003u << 10002u;
        // Both ends of the span belong to it: a stamp equal to the earlier reading or to the
        // moment of arrival is taken, and one tick beyond either is not.
        QTest::newRow("at the tick read before drawing: taken")
            << 10000u << 10000u << 10003u << 10000u;
        QTest::newRow("at its arrival: taken") << 10000u << 10003u << 10003u << 10003u;
        QTest::newRow("before the tick read before drawing: ignored")
            << 10000u << 9999u << 10003u << 10000u;
        QTest::newRow("after its arrival: ignored") << 10000u << 10004u << 10003u << 10000u;
        QTest::newRow("from another epoch: ignored") << 10000u << 123456789u << 10003u << 10000u;
        // The stamp is 3 ticks after the reading and arrives one tick later, although its number
        // is far smaller. In the next row it is 2 ticks before the reading, although its number is
        // far larger.
        QTest::newRow("wraps between the reading and the stamp: taken")
            << 0xFFFFFFFEu << 0x00000001u << 0x00000002u << 0x00000001u;
        QTest::newRow("before a reading past the wrap: ignored")
            << 0x00000001u << 0xFFFFFFFFu << 0x00000003u << 0x00000001u;
    }

    // Moving the start tick must not change the state. The press that follows then shows the start
    // tick in use: with 10002 taken, a press at 10500 counts 498 ms.
    void drawingStampInsideItsSpanIsTaken()
    {
        QFETCH(quint32, readBeforeDrawing);
        QFETCH(quint32, stamp);
        QFETCH(quint32, arrivesAt);
        QFETCH(quint32, startTick);

        TrialRig rig;
        rig.arm();
        rig.showTarget(readBeforeDrawing);
        rig.ticks.value = arrivesAt;

        rig.engine.takeDrawingTick(stamp);

        QCOMPARE(rig.engine.startTick(), startTick);
        QCOMPARE(rig.engine.state(), State::TargetUp);
        rig.ticks.value = readBeforeDrawing + 500;
        rig.engine.Shoot();
        QCOMPARE(rig.engine.results().front().signedMilliseconds(),
                 qint32(readBeforeDrawing + 500 - startTick));
    }

    // Covers each time a stamp can come too late: after the reaction, during the next delay, and
    // while the next target is up.
    void drawingStampOutsideTheShownTargetIsIgnored_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<qint32>("lastResult");

        QTest::newRow("after the reaction, which kept the tick read before drawing")
            << "result" << 250;
        QTest::newRow("after a new arming") << "rearmed" << 300;
        QTest::newRow("late, while the next target is up") << "next target" << 300;
    }

    // The same stamp, 10002, arrives at a moment that depends on the row. It must change neither
    // the stored 250 ms nor the trial that follows.
    void drawingStampOutsideTheShownTargetIsIgnored()
    {
        QFETCH(QString, when);
        QFETCH(qint32, lastResult);

        // A first target read up at 10000 and drawn from 10002 on, its
        // reaction at 10250; the next one, if any, comes up at 12300.
        constexpr quint32 stamp = 10002;
        TrialRig rig;
        const auto stampArrivesAt = [&](quint32 tick) {
            rig.ticks.value = tick;
            rig.engine.takeDrawingTick(stamp);
        };
        rig.arm();
        rig.showTarget(10000);
        rig.reactAfter(250);
        if (when == QLatin1String("result")) {
            stampArrivesAt(10260);
        } else {
            rig.arm();
            if (when == QLatin1String("rearmed"))
                stampArrivesAt(10300);
            rig.showTarget(12300);
            // At this moment a stamp is welcome, but 10002 lies before 12300, when this target was
            // read up, so it can't be its own.
            if (when == QLatin1String("next target"))
                stampArrivesAt(12305);
            rig.reactAfter(300);
        }

        QCOMPARE(rig.engine.results().front().signedMilliseconds(), 250);
        QCOMPARE(rig.engine.results().back().signedMilliseconds(), lastResult);
        // The ticks themselves must still agree with the stored time; a stamp that moved the start
        // tick after the reaction would show here and not in the table.
        QCOMPARE(rig.engine.stopTick() - rig.engine.startTick(), quint32(lastResult));
    }

    // Presses handled while the stamp of the target's onset is on its way
    // wait for it, in the order they came; each is then taken as it would
    // have been had the stamp come first. The target is read up at 10 000.
    void pressesHeldForTheOnsetAreTakenInTurn_data()
    {
        QTest::addColumn<QList<quint32>>("presses");
        QTest::addColumn<QString>("settledBy");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("messagePanel");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<State>("state");

        // The server stamps the drawing's start at 10 002.
        QTest::newRow("before the drawing stamp: a false start")
            << QList<quint32>{10001} << "stamp" << 1 << "earlier" << QStringList()
            << State::TargetUp;
        QTest::newRow("at the drawing stamp: counted from it")
            << QList<quint32>{10002} << "stamp" << 0 << "press any key" << QStringList{"0.000 sec"}
            << State::Result;
        // The first press lies before the onset at 10002 and marks the trial; the second counts
        // 10300 - 10002 = 298 ms, negated.
        QTest::newRow("a false start, then a reaction")
            << QList<quint32>{10001, 10300} << "stamp" << 1 << "press any key"
            << QStringList{"-0.298 sec"} << State::Result;
        // The first press ends the trial at 18 ms, which makes the second an ordinary trigger in
        // Result. What a held press means depends on the ones before it, so their order must be
        // kept.
        QTest::newRow("a reaction, then the next trial armed")
            << QList<quint32>{10020, 10030} << "stamp" << 0 << "shooter set.. !"
            << QStringList{"0.018 sec"} << State::Waiting;
        QTest::newRow("a reaction, the next trial armed, and a false start in its delay")
            << QList<quint32>{10020, 10030, 10040} << "stamp" << 1 << "earlier"
            << QStringList{"0.018 sec"} << State::Waiting;
        // Where none comes, from the tick read before drawing, as without the
        // wait: longer than the user's own time.
        QTest::newRow("the wait runs out: counted from the tick read before drawing")
            << QList<quint32>{10001} << "timeout" << 0 << "press any key"
            << QStringList{"0.001 sec"} << State::Result;
        // The start tick stays at 10000, so the press at 10001, a false start had the stamp come,
        // is a reaction of 1 ms here, and the second press arms the next trial.
        QTest::newRow("no stamp will come: counted from the tick read before drawing")
            << QList<quint32>{10001, 10300} << "none" << 0 << "shooter set.. !"
            << QStringList{"0.001 sec"} << State::Waiting;
        QTest::newRow("an export takes them: counted from the tick read before drawing")
            << QList<quint32>{10020} << "export" << 0 << "press any key" << QStringList{"0.020 sec"}
            << State::Result;
        // The held press becomes a result first and is then cleared with the rest. Taken after the
        // clear, it would be left in the table.
        QTest::newRow("a clear takes them before it empties the table")
            << QList<quint32>{10020} << "clear" << 0 << "result table clean" << QStringList()
            << State::Result;
    }

    // Holds the row's presses, checks that none has had an effect yet, settles the wait in the
    // row's way, and compares what came of them.
    void pressesHeldForTheOnsetAreTakenInTurn()
    {
        QFETCH(QList<quint32>, presses);
        QFETCH(QString, settledBy);
        QFETCH(int, beeps);
        QFETCH(QString, messagePanel);
        QFETCH(QStringList, results);
        QFETCH(State, state);

        TrialRig rig;
        rig.arm();
        rig.showTarget(10000);
        // Called once the target is up; from here on, presses are kept until the onset is settled.
        rig.engine.expectOnset();
        for (const quint32 press : presses) {
            rig.ticks.value = press + 1;
            rig.engine.Shoot(press);
        }

        // Nothing to see while they wait, but the target.
        QCOMPARE(rig.engine.state(), State::TargetUp);
        QVERIFY(rig.engine.results().empty());
        QCOMPARE(rig.beeper.beeps, 0);
        QCOMPARE(rig.view.messagePanel, QStringLiteral("Zask!"));
        QVERIFY(rig.view.onsetWaitEnabled);

        // Well after the last press, so a held press that counted from this clock instead of its
        // own stamp would be far off: 398 ms instead of 18.
        rig.ticks.value = 10400;
        if (settledBy == QLatin1String("stamp"))
            rig.engine.takeDrawingTick(10002);
        else if (settledBy == QLatin1String("timeout"))
            rig.engine.onsetWaitTimeout();
        else if (settledBy == QLatin1String("none"))
            rig.engine.takeNoOnset();
        else if (settledBy == QLatin1String("export"))
            rig.engine.takeHeldPresses();
        else
            rig.engine.tbClearResultClick();

        QVERIFY(!rig.view.onsetWaitEnabled);
        QCOMPARE(rig.beeper.beeps, beeps);
        QCOMPARE(rig.view.messagePanel, messagePanel);
        QStringList shown;
        for (const ReactionResult &result : rig.engine.results())
            shown << formatReactionTime(result, QLatin1Char('.'));
        QCOMPARE(shown, results);
        QCOMPARE(rig.engine.state(), state);
        // The table is empty by now, so the time panel is what proves that the press was taken as
        // a reaction before the clear.
        if (settledBy == QLatin1String("clear"))
            QCOMPARE(rig.view.timePanel, QStringLiteral("0.020 sec"));
    }

    // Once the held presses are taken, a stamp that comes late makes no
    // second result, and presses no longer wait.
    void stampAfterTheWaitChangesNothingTaken()
    {
        TrialRig rig;
        rig.arm();
        rig.showTarget(10000);
        rig.engine.expectOnset();
        rig.ticks.value = 10021;
        rig.engine.Shoot(10020);
        // The wait ends without a stamp, so the press counts 20 ms from the reading at 10000.
        rig.engine.onsetWaitTimeout();
        rig.ticks.value = 10130;
        // Had this moved the start after the fact, the result would have become 18 ms.
        rig.engine.takeDrawingTick(10002);

        QCOMPARE(rig.engine.results().size(), std::size_t(1));
        QCOMPARE(rig.engine.results().front().signedMilliseconds(), 20);
        QCOMPARE(rig.view.messageLine, QStringLiteral("your 1. action time is 0.020 sec"));
        rig.ticks.value = 10200;
        rig.engine.Shoot();
        // The press takes effect at once and arms the next trial, as any press in Result does.
        QCOMPARE(rig.engine.state(), State::Waiting);
        QVERIFY(!rig.view.onsetWaitEnabled);
    }

    // A held press whose beep fails keeps none of those after it from being
    // taken; the failure is raised once all are.
    void failingBeepOfAHeldPressLosesNoneAfterIt()
    {
        TrialRig rig;
        rig.arm();
        rig.showTarget(10000);
        rig.engine.expectOnset();
        rig.ticks.value = 10002;
        rig.engine.Shoot(10001);
        rig.ticks.value = 10301;
        rig.engine.Shoot(10300);
        rig.beeper.failure = "no sound";

        // The call both takes the presses and raises the error. The result of -298 ms, from the
        // press at 10300, shows that the second press was handled before the exception left.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, rig.engine.takeDrawingTick(10002));

        QCOMPARE(rig.beeper.beeps, 1);
        QCOMPARE(rig.engine.results().size(), std::size_t(1));
        QCOMPARE(rig.view.messageLine, QStringLiteral("your 1. action time is -0.298 sec"));
        QVERIFY(!rig.view.onsetWaitEnabled);
    }

    // Starting the timer is the last step of arming, so when it throws the texts are already
    // written and the target hidden. The engine has to fall back to Ready, because a Waiting state
    // without a timer would never end.
    void armingWithoutATimerLeavesNoTrialUnderWay()
    {
        TrialRig rig;
        // Leaves one beep and a marked trial behind, so the checks below can tell that the mark is
        // gone and that no further beep came.
        rig.completeTrial(250, 1);
        rig.view.failTimerStart = true;

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, rig.engine.Shoot());

        QCOMPARE(rig.engine.state(), State::Ready);
        QVERIFY(!rig.engine.falseStart());
        QCOMPARE(rig.view.messagePanel, QStringLiteral("shooter set.. !"));
        QCOMPARE(rig.view.messageLine, QStringLiteral("shooter set.. !"));
        QVERIFY(!rig.view.targetVisible);
        QVERIFY(!rig.view.timerEnabled);

        // With the timer back, the next trigger arms the trial in full.
        rig.view.failTimerStart = false;
        rig.log.take();
        rig.arm(1);
        QCOMPARE(rig.engine.state(), State::Waiting);
        // The six effects of a complete arming, as listed in the cycle table; nothing is skipped
        // because the failed attempt had already done it.
        QCOMPARE(rig.log.take().size(), 6);
        // Still the one beep of the first trial, so the press was taken as an arming and not as a
        // false start.
        QCOMPARE(rig.beeper.beeps, 1);
    }

    // Covers the two cases in which storing needs memory: the first entry of an empty table, and a
    // table that has to grow beyond what it holds.
    void reactionWithoutMemoryEndsTheTrialUnrecorded_data()
    {
        QTest::addColumn<int>("earlierTrials");
        QTest::newRow("first result") << 0;
        QTest::newRow("table full to capacity") << 1;
    }

    // A reaction that can't be stored still ends the trial, but shows no time: the user must not
    // see a result that the table lacks.
    void reactionWithoutMemoryEndsTheTrialUnrecorded()
    {
        QFETCH(int, earlierTrials);

        TrialRig rig;
        for (int i = 0; i < earlierTrials; ++i)
            rig.completeTrial(700);
        rig.arm();
        rig.showTarget();
        const QString timePanel = rig.view.timePanel;
        rig.ticks.value += 150;

        // Raised right before the press, so that no earlier allocation uses it up.
        failNextAllocation = true;
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, rig.engine.Shoot());
        // Lowered again in case the press allocated nothing, or the failure would strike some
        // later allocation.
        failNextAllocation = false;

        QCOMPARE(rig.engine.state(), State::Result);
        QCOMPARE(rig.engine.results().size(), std::size_t(earlierTrials));
        // Panel, time and message line are as they were with the target up, so storing has to come
        // before anything is displayed.
        QCOMPARE(rig.view.messagePanel, QStringLiteral("Zask!"));
        QCOMPARE(rig.view.timePanel, timePanel);
        QVERIFY(!rig.view.messageLineVisible);

        // The engine isn't stuck: the next press arms a new trial as after any result.
        rig.arm();
        QCOMPARE(rig.engine.state(), State::Waiting);
    }
};

QTEST_GUILESS_MAIN(TrialEngineTest)
#include "tst_trialengine.moc"
