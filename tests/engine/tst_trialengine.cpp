#include "FakeTrialSurroundings.h"

#include "engine/TrialEngine.h"

#include <QTest>

#include <cstdlib>
#include <new>

// Lets a test make the next allocation fail, to see the engine through an
// out-of-memory reaction without touching its code.
static bool failNextAllocation = false;

void *operator new(std::size_t size)
{
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace zask::test {

using State = TrialEngine::State;

// The engine with fakes all round, and the few moves every test is made of.
struct TrialRig
{
    TrialRig() { engine.Create(); }

    void arm(int step = 0)
    {
        random.steps.push_back(step);
        engine.Shoot();
    }
    void showTarget(quint32 atTick = 10000)
    {
        ticks.ticks = atTick;
        engine.Timer1Timer();
    }
    void reactAfter(quint32 milliseconds)
    {
        ticks.ticks = engine.startTick() + milliseconds;
        engine.Shoot();
    }
    void completeTrial(quint32 milliseconds, int falseStarts = 0)
    {
        arm();
        for (int i = 0; i < falseStarts; ++i)
            engine.Shoot();
        showTarget();
        reactAfter(milliseconds);
    }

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

Q_DECLARE_METATYPE(zask::TrialEngine::State)

class TrialEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creationOnlySeedsAndGreets()
    {
        // The rig runs the creation step; its log holds everything it did.
        TrialRig rig;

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
        QTest::newRow("Target up, trigger: result")
            << QStringList{"arm", "expire"} << "shoot" << State::Result
            << QStringList{"tick", "time=0.250 sec", "line=your 1. action time is 0.250 sec",
                           "line shown", "message=press any key"};
        QTest::newRow("Result, trigger: arms the next trial")
            << QStringList{"arm", "expire", "shoot"} << "shoot" << State::Waiting << arming;
    }

    void cycleTransitions()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, action);
        QFETCH(State, expectedState);
        QFETCH(QStringList, expectedLog);

        TrialRig rig;
        rig.random.steps = {7, 7};
        auto perform = [&](const QString &step) {
            rig.ticks.ticks += 250;
            if (step == QLatin1String("expire"))
                rig.engine.Timer1Timer();
            else
                rig.engine.Shoot();
        };
        for (const QString &step : before)
            perform(step);
        rig.log.take();

        perform(action);

        QCOMPARE(rig.log.take(), expectedLog);
        QCOMPARE(rig.engine.state(), expectedState);
    }

    void stopTickIsReadBeforeTheResultIsStored()
    {
        TrialRig rig;
        rig.arm();
        rig.showTarget();
        std::size_t entriesAtStopTick = 99;
        rig.ticks.onRead = [&] {
            entriesAtStopTick = rig.engine.results().size();
        };

        rig.reactAfter(180);

        QCOMPARE(entriesAtStopTick, std::size_t(0));
        QCOMPARE(rig.engine.results().size(), std::size_t(1));
    }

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
        QCOMPARE(rig.beeper.beeps, falseStarts);
    }

    void falseStartIsForgottenByTheNextTrial()
    {
        TrialRig rig;
        rig.completeTrial(200, 1);
        rig.completeTrial(300);

        QCOMPARE(rig.engine.results().back().signedMilliseconds(), 300);
        QVERIFY(!rig.engine.results().back().isFalseStart());
        QCOMPARE(rig.view.timePanel, QStringLiteral("0.300 sec"));
    }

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
        QCOMPARE(rig.random.seedings, 1);
    }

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
        QTest::newRow("false start at zero keeps its mark")
            << 0u << true << QChar('.') << "-0.000 sec";
        QTest::newRow("comma separator") << 1234u << false << QChar(',') << "1,234 sec";
        QTest::newRow("comma after a false start") << 234u << true << QChar(',') << "-0,234 sec";
        QTest::newRow("a thousand seconds, no grouping")
            << 1000000u << false << QChar('.') << "1000.000 sec";
        QTest::newRow("largest positive time")
            << 2147483647u << false << QChar('.') << "2147483.647 sec";
        QTest::newRow("long false start") << 12345678u << true << QChar(',') << "-12345,678 sec";
    }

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

    void separatorChangeAppliesToTheNextResult()
    {
        TrialRig rig;
        rig.completeTrial(500);
        rig.engine.setDecimalSeparator(QLatin1Char(','));
        QCOMPARE(rig.view.timePanel, QStringLiteral("0.500 sec"));

        rig.completeTrial(600);

        QCOMPARE(rig.view.timePanel, QStringLiteral("0,600 sec"));
    }

    void elapsedTimeSurvivesTheTickCounterWrapping_data()
    {
        QTest::addColumn<quint32>("startTick");
        QTest::addColumn<quint32>("stopTick");
        QTest::addColumn<qint32>("elapsed");

        QTest::newRow("no wrap") << 1000u << 1250u << 250;
        QTest::newRow("wraps during the reaction") << 0xFFFFFF00u << 0x00000064u << 356;
        QTest::newRow("starts at the last tick") << 0xFFFFFFFFu << 0x00000000u << 1;
    }

    void elapsedTimeSurvivesTheTickCounterWrapping()
    {
        QFETCH(quint32, startTick);
        QFETCH(quint32, stopTick);
        QFETCH(qint32, elapsed);

        TrialRig rig;
        rig.arm();
        rig.showTarget(startTick);
        rig.ticks.ticks = stopTick;
        rig.engine.Shoot();

        QCOMPARE(rig.engine.startTick(), startTick);
        QCOMPARE(rig.engine.stopTick(), stopTick);
        QCOMPARE(rig.engine.results().front().signedMilliseconds(), elapsed);
    }

    void armingWithoutATimerLeavesNoTrialUnderWay()
    {
        TrialRig rig;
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
        QCOMPARE(rig.log.take().size(), 6);
        QCOMPARE(rig.beeper.beeps, 1);
    }

    void reactionWithoutMemoryEndsTheTrialUnrecorded_data()
    {
        QTest::addColumn<int>("earlierTrials");
        QTest::newRow("first result") << 0;
        QTest::newRow("table full to capacity") << 1;
    }

    void reactionWithoutMemoryEndsTheTrialUnrecorded()
    {
        QFETCH(int, earlierTrials);

        TrialRig rig;
        for (int i = 0; i < earlierTrials; ++i)
            rig.completeTrial(700);
        rig.arm();
        rig.showTarget();
        const QString timePanel = rig.view.timePanel;
        rig.ticks.ticks += 150;

        failNextAllocation = true;
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, rig.engine.Shoot());
        failNextAllocation = false;

        QCOMPARE(rig.engine.state(), State::Result);
        QCOMPARE(rig.engine.results().size(), std::size_t(earlierTrials));
        QCOMPARE(rig.view.messagePanel, QStringLiteral("Zask!"));
        QCOMPARE(rig.view.timePanel, timePanel);
        QVERIFY(!rig.view.messageLineVisible);

        rig.arm();
        QCOMPARE(rig.engine.state(), State::Waiting);
    }
};

QTEST_GUILESS_MAIN(TrialEngineTest)
#include "tst_trialengine.moc"
