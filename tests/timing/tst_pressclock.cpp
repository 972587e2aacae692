// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FakeSystemClocks.h"
#include "FakeTrialSurroundings.h"

#include "engine/TrialEngine.h"
#include "timing/PressClock.h"

#include <QTest>

using zask::PressClock;
using zask::SystemClock;
using zask::TrialEngine;
using zask::test::FakeSystemClocks;

// QTest data tables carry column values through Qt's meta-type system, so the enum is declared to
// it before addColumn and QFETCH use it below.
Q_DECLARE_METATYPE(SystemClock)

namespace {

// Nanoseconds in a millisecond. It is 64 bits wide so that products such as 7000 * Ms, which is
// 7,000,000,000, do not overflow an int.
constexpr qint64 Ms = 1000000;

// A press taken in now, stamped on `clock` as the display server would.
quint32 stampNow(FakeSystemClocks &clocks, SystemClock clock)
{
    // Reads through the same fake that PressClock is given, so a stamp and its later conversion
    // share one time line. Take stamps before setting advanceNs, or this reading may use up the
    // delay meant for engineTick.
    const qint64 ns = clocks.nanoseconds(clock);
    // The division drops the part of a millisecond, so 7000.3 ms stamps as 7000. The narrowing
    // keeps the low 32 bits, so the stamp starts again at 0 after 2^32 ms, about 49.7 days.
    return static_cast<quint32>(static_cast<quint64>(ns / Ms));
}

// The moment of a press on the trial's clock, which the tests use as the truth to hold
// engineTick's answer against.
quint32 tickNow(FakeSystemClocks &clocks)
{
    return stampNow(clocks, SystemClock::Monotonic);
}

} // namespace

// Checks how a PressClock finds out which system clock a press was stamped on and turns the stamp
// into a tick of the trial's monotonic clock. Most tests follow one path: set the fake clocks,
// note the true tick and the stamp, move time on by the handling delay, then pass the stamp to
// engineTick and look at the tick and at decidedClock. The stamp must be taken before time moves,
// as the delay is what gives it an age. Each test builds its own clocks and PressClock, because a
// decision carries over from one press to the next. Slots ending in _data supply the rows for the
// slot of the same name.
class PressClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Which clock a prompt press is on, and its tick on the trial's clock.
    void promptPressDecidesItsClock_data()
    {
        QTest::addColumn<SystemClock>("stampedOn");
        QTest::addColumn<bool>("announceRaw");
        QTest::addColumn<qint64>("monotonicNs");
        QTest::addColumn<qint64>("realtimeOffsetNs");
        QTest::addColumn<int>("handledAfterMs");
        QTest::addColumn<bool>("used");

        // The press is at 7000.3 ms on the monotonic clock, and farWall ends in 0.25 ms. The
        // fractions matter, since they set where each clock's millisecond begins relative to the
        // other's.
        const qint64 start = 7000LL * Ms + 300000;
        const qint64 farWall = 1781000000LL * 1000000000 + 250000;
        // Realtime's milliseconds, modulo 2^32, five minutes behind the
        // monotonic ones: an age the engine alone would have let through.
        const qint64 latentWall = (qint64(1) << 32) * 400 * Ms - 300000LL * Ms;
        QTest::newRow("monotonic, as X servers and libinput compositors stamp")
            << SystemClock::Monotonic << false << start << farWall << 2 << true;
        QTest::newRow("real-time, as weston nested stamps")
            << SystemClock::Realtime << false << start << farWall << 2 << true;
        // Its milliseconds begin 0.5 ms after the monotonic ones: the stamp's
        // millisecond ends after the monotonic one it began in.
        QTest::newRow("real-time's millisecond begins after the monotonic one's")
            << SystemClock::Realtime << false << start << farWall + 550000 << 2 << true;
        // At the press the real-time stamp is 2^32 - 300000 and the monotonic tick is 7000. Read
        // as monotonic, that stamp would look 307000 ms old, so the clock has to be told from the
        // age on each candidate, not just from a stamp lying in the past.
        QTest::newRow("real-time five minutes behind the monotonic clock")
            << SystemClock::Realtime << false << start << latentWall << 3 << true;
        QTest::newRow("monotonic five minutes ahead of the real-time clock")
            << SystemClock::Monotonic << false << start << latentWall << 3 << true;
        QTest::newRow("raw, announced by the platform")
            << SystemClock::MonotonicRaw << true << start << farWall << 2 << true;
        // The stamp is as prompt as in the row before; only the missing addCandidate call differs.
        // A stamp on a clock that is not a candidate has to be refused, not fitted to another one.
        QTest::newRow("raw, not announced: not used")
            << SystemClock::MonotonicRaw << false << start << farWall << 2 << false;
        QTest::newRow("boot time, not announced: not used")
            << SystemClock::Boottime << true << start << farWall << 2 << false;
        // The limit is inclusive: a press handled exactly PromptMs after its stamp still decides,
        // and one more millisecond, in the next row, does not.
        QTest::newRow("handled at the prompt limit")
            << SystemClock::Realtime << false << start << farWall << int(PressClock::PromptMs)
            << true;
        QTest::newRow("handled past the prompt limit: not decided")
            << SystemClock::Realtime << false << start << farWall << int(PressClock::PromptMs) + 1
            << false;
        // The stamp is 4294967292 and the monotonic tick at handling is 5. Subtracted modulo 2^32
        // that is an age of 9 ms; a plain comparison would put the press far in the future.
        QTest::newRow("monotonic wraps between press and handling")
            << SystemClock::Monotonic << false << (qint64(1) << 32) * Ms - 4 * Ms << farWall << 9
            << true;
        QTest::newRow("real-time converted across the monotonic wrap")
            << SystemClock::Realtime << false << (qint64(1) << 32) * Ms - 4 * Ms + 700000 << farWall
            << 9 << true;
    }

    void promptPressDecidesItsClock()
    {
        QFETCH(SystemClock, stampedOn);
        QFETCH(bool, announceRaw);
        QFETCH(qint64, monotonicNs);
        QFETCH(qint64, realtimeOffsetNs);
        QFETCH(int, handledAfterMs);
        QFETCH(bool, used);

        FakeSystemClocks clocks;
        clocks.monotonicNs = monotonicNs;
        // offsetNs is the distance from the monotonic clock, while the column holds what the
        // real-time clock shows at the press. Subtracting monotonicNs makes that reading come out
        // exactly, so each row controls its fraction of a millisecond.
        clocks.offsetNs[SystemClock::Realtime] = realtimeOffsetNs - monotonicNs;
        PressClock pressClock(clocks);
        // Monotonic and real-time are tried without being added; the raw clock takes part only
        // after this call.
        if (announceRaw)
            pressClock.addCandidate(SystemClock::MonotonicRaw);
        // The check below subtracts this from the tick as unsigned numbers. A tick one millisecond
        // early therefore wraps to 4294967295 and fails the limit of 1, so one comparison rules
        // out both early and much too late ticks.
        const quint32 truth = tickNow(clocks);
        const quint32 stamp = stampNow(clocks, stampedOn);
        // The offsets stay as they are, so moving the monotonic clock moves the others by the same
        // amount, and the stamp ages equally on each.
        clocks.monotonicNs += handledAfterMs * Ms;

        const quint32 tick = pressClock.engineTick(stamp);

        if (!used) {
            // NoEventTick tells the engine that there is no usable press time. A refused stamp
            // must also leave no decision behind, or later presses would be converted with a clock
            // that was never established.
            QCOMPARE(tick, TrialEngine::NoEventTick);
            QVERIFY(!pressClock.decidedClock());
            return;
        }
        QCOMPARE(pressClock.decidedClock(), std::optional<SystemClock>(stampedOn));
        // Never before the press; a millisecond after it at most, where the
        // two clocks' milliseconds do not begin together.
        QVERIFY2(quint32(tick - truth) <= 1,
                 qPrintable(QStringLiteral("tick %1, press at %2").arg(tick).arg(truth)));
        // A monotonic stamp is already on the trial's clock, so it has to come back unchanged; the
        // millisecond of tolerance is for converted stamps.
        if (stampedOn == SystemClock::Monotonic)
            QCOMPARE(tick, stamp);
    }

    // A prompt press that fits two clocks that read differently decides
    // nothing; one that fits only one of them does.
    void pressFittingTwoClocksDecidesNothing()
    {
        FakeSystemClocks clocks;
        // Real-time's milliseconds 50 ms ahead of the monotonic ones.
        clocks.offsetNs[SystemClock::Realtime] = (qint64(1) << 32) * 400 * Ms + 50 * Ms;
        PressClock pressClock(clocks);

        quint32 stamp = stampNow(clocks, SystemClock::Monotonic);
        // The stamp is now 10 ms old on the monotonic clock and 60 ms old on the real-time one.
        // Both ages are prompt, yet they would give ticks 50 ms apart, so neither may be chosen.
        clocks.monotonicNs += 10 * Ms;
        QCOMPARE(pressClock.engineTick(stamp), TrialEngine::NoEventTick);
        QVERIFY(!pressClock.decidedClock());

        stamp = stampNow(clocks, SystemClock::Monotonic);
        // The longer delay separates the two: 180 ms on the monotonic clock is still prompt, while
        // 230 ms on the real-time clock is past the limit. Raising PromptMs to 230 or more would
        // make this press ambiguous again.
        clocks.monotonicNs += 180 * Ms;
        QCOMPARE(pressClock.engineTick(stamp), stamp);
        QCOMPARE(pressClock.decidedClock(), std::optional(SystemClock::Monotonic));
    }

    // Clocks reading the same millisecond are one clock for these stamps.
    void clocksReadingAlikeDecideTheMonotonic()
    {
        FakeSystemClocks clocks;
        // An offset of 0.2 ms lets both clocks fit the stamp, but unlike the 50 ms case above this
        // must not block the decision. The monotonic clock wins, and the stamp needs no
        // conversion.
        clocks.offsetNs[SystemClock::Boottime] = 200000;
        PressClock pressClock(clocks);
        pressClock.addCandidate(SystemClock::Boottime);
        const quint32 stamp = stampNow(clocks, SystemClock::Monotonic);
        clocks.monotonicNs += 3 * Ms;

        QCOMPARE(pressClock.engineTick(stamp), stamp);
        QCOMPARE(pressClock.decidedClock(), std::optional(SystemClock::Monotonic));
    }

    // Clocks within a millisecond of each other both fit a prompt stamp; the
    // one further behind gives the later tick, whichever the stamp is on, so
    // it decides, and no press of the session comes out before its moment.
    void clocksWithinAMillisecondGiveTheLaterTick_data()
    {
        QTest::addColumn<SystemClock>("other");
        QTest::addColumn<qint64>("otherOffsetNs");
        QTest::addColumn<qint64>("monotonicNs");
        QTest::addColumn<SystemClock>("stampedOn");
        QTest::addColumn<SystemClock>("decided");

        const qint64 start = 7000LL * Ms;
        // The raw clock shows 6999.8 ms at the press, so the stamp is 6999 while the true tick is
        // 7000. Taken as monotonic it would count a millisecond early. On the raw clock,
        // millisecond 6999 lasts until 7000.3 monotonic, which gives 7000.
        QTest::newRow("raw 0.3 ms behind, stamped on raw")
            << SystemClock::MonotonicRaw << -300000LL << start + 100000 << SystemClock::MonotonicRaw
            << SystemClock::MonotonicRaw;
        // The stamp is 7000 and would be exact as monotonic, but the stamp alone cannot show that.
        // Read as raw it lasts until 7001.3 monotonic, so the tick may be 7001, within the one
        // millisecond allowed.
        QTest::newRow("raw 0.3 ms behind, stamped on monotonic")
            << SystemClock::MonotonicRaw << -300000LL << start + 100000 << SystemClock::Monotonic
            << SystemClock::MonotonicRaw;
        QTest::newRow("raw 0.9 ms behind, stamped on raw")
            << SystemClock::MonotonicRaw << -900000LL << start + 800000 << SystemClock::MonotonicRaw
            << SystemClock::MonotonicRaw;
        // Boot time shows 7001.1 ms, so the stamp is 7001 for a press at 7000.9. Here the
        // monotonic clock is the one further behind, and taking the stamp as it stands is one
        // millisecond late, not early.
        QTest::newRow("boot time 0.2 ms ahead, stamped on boot time")
            << SystemClock::Boottime << 200000LL << start + 900000 << SystemClock::Boottime
            << SystemClock::Monotonic;
        QTest::newRow("boot time 0.2 ms ahead, stamped on monotonic")
            << SystemClock::Boottime << 200000LL << start + 900000 << SystemClock::Monotonic
            << SystemClock::Monotonic;
    }

    void clocksWithinAMillisecondGiveTheLaterTick()
    {
        QFETCH(SystemClock, other);
        QFETCH(qint64, otherOffsetNs);
        QFETCH(qint64, monotonicNs);
        QFETCH(SystemClock, stampedOn);
        QFETCH(SystemClock, decided);

        FakeSystemClocks clocks;
        clocks.monotonicNs = monotonicNs;
        clocks.offsetNs[other] = otherOffsetNs;
        PressClock pressClock(clocks);
        pressClock.addCandidate(other);
        // The decision's press, and one on the decided clock a second later.
        for (int press = 0; press < 2; ++press) {
            const quint32 truth = tickNow(clocks);
            const quint32 stamp = stampNow(clocks, stampedOn);
            clocks.monotonicNs += 2 * Ms;

            const quint32 tick = pressClock.engineTick(stamp);

            QVERIFY2(quint32(tick - truth) <= 1,
                     qPrintable(QStringLiteral("press %1: tick %2, press at %3")
                                    .arg(press)
                                    .arg(tick)
                                    .arg(truth)));
            QCOMPARE(pressClock.decidedClock(), std::optional(decided));
            // The extra 0.37 ms puts the second press at another point within its millisecond, for
            // example 0.47 instead of 0.1, so the kept decision is also checked where the rounding
            // falls differently.
            clocks.monotonicNs += 1000 * Ms + 370000;
        }
    }

    // The thread may lose the processor between reading a clock and reading
    // the monotonic one: the press may then come out later, never earlier.
    void timeLostBetweenTheReadingsNeverPlacesThePressEarlier_data()
    {
        QTest::addColumn<SystemClock>("stampedOn");
        QTest::addColumn<bool>("decidedBefore");
        QTest::addColumn<qint64>("lostNs");

        QTest::newRow("5 ms lost while deciding the real-time clock")
            << SystemClock::Realtime << false << 5 * Ms;
        // With a decision already made, the loss stays below a millisecond. A shift of just over
        // one counts as a jump of the clock, as jumpOfTheDecidedClockDropsTheDecision shows, and
        // would drop the decision this row expects to survive.
        QTest::newRow("0.9 ms lost on the decided real-time clock")
            << SystemClock::Realtime << true << 900000LL;
        QTest::newRow("5 ms lost while deciding the announced raw clock")
            << SystemClock::MonotonicRaw << false << 5 * Ms;
        QTest::newRow("0.9 ms lost on the decided raw clock")
            << SystemClock::MonotonicRaw << true << 900000LL;
    }

    void timeLostBetweenTheReadingsNeverPlacesThePressEarlier()
    {
        QFETCH(SystemClock, stampedOn);
        QFETCH(bool, decidedBefore);
        QFETCH(qint64, lostNs);

        FakeSystemClocks clocks;
        clocks.monotonicNs = 7000LL * Ms + 300000;
        // The stamped clock's milliseconds begin 0.5 ms after the monotonic
        // ones, where a lost 0.9 ms shows.
        clocks.offsetNs[stampedOn] += 500000;
        PressClock pressClock(clocks);
        pressClock.addCandidate(SystemClock::MonotonicRaw);
        // A first prompt press, converted with no time lost, makes the decision, so that the
        // measured press goes through the conversion for a clock already decided.
        if (decidedBefore) {
            const quint32 stamp = stampNow(clocks, stampedOn);
            clocks.monotonicNs += 2 * Ms;
            QVERIFY(pressClock.engineTick(stamp) != TrialEngine::NoEventTick);
            clocks.monotonicNs += 1000 * Ms;
        }
        const quint32 truth = tickNow(clocks);
        const quint32 stamp = stampNow(clocks, stampedOn);
        clocks.monotonicNs += 2 * Ms;
        // Set only after the truth and the stamp are taken, so that the lost time falls on the
        // readings inside engineTick and not on the test's own.
        clocks.advanceNs = lostNs;

        const quint32 tick = pressClock.engineTick(stamp);

        QVERIFY(tick != TrialEngine::NoEventTick);
        // The difference is read as signed because only the direction matters: 7005 for a press at
        // 7000 gives 5 and passes, while 6999 gives -1 and fails. A long interruption may delay
        // the tick by more than a millisecond.
        QVERIFY2(qint32(tick - truth) >= 0,
                 qPrintable(QStringLiteral("tick %1, press at %2").arg(tick).arg(truth)));
        QCOMPARE(pressClock.decidedClock(), std::optional(stampedOn));
    }

    // Once decided, stamps of any age a press can have count; others not.
    void decidedClockTakesStampsOfEveryAgeAPressCanHave_data()
    {
        QTest::addColumn<qint64>("handledAfterMs");
        QTest::addColumn<bool>("used");

        // 65 seconds is far past what a first press may take to decide a clock. The prompt limit
        // applies to making the decision, not to using it.
        QTest::newRow("queued behind a long export keeps its press time") << 65000LL << true;
        QTest::newRow("as old as a press can wait")
            << qint64(TrialEngine::MaximumEventAgeMs) << true;
        QTest::newRow("older than a press can wait: clock read")
            << qint64(TrialEngine::MaximumEventAgeMs) + 1 << false;
        // A negative delay turns time back after the stamp was taken, which leaves the stamp ahead
        // of the clock at handling. Even one millisecond ahead is refused.
        QTest::newRow("a millisecond in the future: clock read") << -1LL << false;
        QTest::newRow("far in the future: clock read") << -3600000LL << false;
    }

    void decidedClockTakesStampsOfEveryAgeAPressCanHave()
    {
        QFETCH(qint64, handledAfterMs);
        QFETCH(bool, used);

        FakeSystemClocks clocks;
        // Twenty million milliseconds leave room for the row that goes back 3600000 ms without the
        // monotonic clock falling below zero.
        clocks.monotonicNs = 20000000LL * Ms;
        PressClock pressClock(clocks);
        quint32 stamp = stampNow(clocks, SystemClock::Realtime);
        clocks.monotonicNs += 2 * Ms;
        QVERIFY(pressClock.engineTick(stamp) != TrialEngine::NoEventTick);

        const quint32 truth = tickNow(clocks);
        stamp = stampNow(clocks, SystemClock::Realtime);
        clocks.monotonicNs += handledAfterMs * Ms;
        const quint32 tick = pressClock.engineTick(stamp);

        if (used) {
            QCOMPARE(tick, truth);
            QCOMPARE(pressClock.decidedClock(), std::optional(SystemClock::Realtime));
        } else {
            // A stamp outside the possible ages costs the decision as well as the press, since it
            // suggests that the stamps no longer come from the decided clock. The next prompt
            // press has to decide afresh.
            QCOMPARE(tick, TrialEngine::NoEventTick);
            QVERIFY(!pressClock.decidedClock());
        }
    }

    // A wall clock set, or a suspend, between two presses: the stamps of the
    // jumped clock are doubted until a prompt press decides again.
    void jumpOfTheDecidedClockDropsTheDecision_data()
    {
        QTest::addColumn<qint64>("jumpNs");

        // The stamp looks 160 ms old after the jump, an age a decided clock would accept, and the
        // press would land 150 ms too early. The age alone cannot reveal this; the changed
        // distance to the monotonic clock does.
        QTest::newRow("set forward 150 ms") << 150 * Ms;
        QTest::newRow("set back 2 s") << -2000 * Ms;
        // One nanosecond more than a millisecond, the smallest jump tried. The stamp's age of
        // about 11 ms looks quite ordinary, so this row pins how closely the offset is watched.
        QTest::newRow("set forward just over a millisecond") << Ms + 1;
    }

    void jumpOfTheDecidedClockDropsTheDecision()
    {
        QFETCH(qint64, jumpNs);

        FakeSystemClocks clocks;
        PressClock pressClock(clocks);
        quint32 stamp = stampNow(clocks, SystemClock::Realtime);
        clocks.monotonicNs += 2 * Ms;
        QVERIFY(pressClock.engineTick(stamp) != TrialEngine::NoEventTick);

        // Stamped just before the jump, handled just after it.
        stamp = stampNow(clocks, SystemClock::Realtime);
        // Changing the offset alone moves the real-time clock against the monotonic one, as
        // setting the wall clock does. Advancing monotonicNs instead would only age the stamp.
        clocks.offsetNs[SystemClock::Realtime] += jumpNs;
        clocks.monotonicNs += 10 * Ms;
        QCOMPARE(pressClock.engineTick(stamp), TrialEngine::NoEventTick);
        QVERIFY(!pressClock.decidedClock());

        clocks.monotonicNs += 1000 * Ms;
        const quint32 truth = tickNow(clocks);
        stamp = stampNow(clocks, SystemClock::Realtime);
        clocks.monotonicNs += 4 * Ms;
        // The new decision has to use the offset after the jump; with the old one the tick would
        // be off by the size of the jump.
        QCOMPARE(pressClock.engineTick(stamp), truth);
    }

    void unrecognisedStampsAreNeverUsed_data()
    {
        QTest::addColumn<quint32>("origin");

        QTest::newRow("milliseconds since the compositor started") << 0u;
        QTest::newRow("a clock half the range away") << 0x80000000u;
        // Added modulo 2^32, this value is -201. With the 2 ms before handling the stamp is 203 ms
        // old on the monotonic clock, just too old to count as prompt.
        QTest::newRow("a clock 201 ms behind the monotonic one") << 0xFFFFFF37u;
    }

    void unrecognisedStampsAreNeverUsed()
    {
        QFETCH(quint32, origin);

        FakeSystemClocks clocks;
        clocks.monotonicNs = 90000000LL * Ms;
        PressClock pressClock(clocks);
        // Both optional clocks are added, so the stamps are refused although every clock this test
        // class uses is a candidate.
        pressClock.addCandidate(SystemClock::MonotonicRaw);
        pressClock.addCandidate(SystemClock::Boottime);
        // Twenty presses at a steady pace show that repetition does not wear the refusal down: a
        // constant distance to a clock is not taken as proof of a match.
        for (int press = 0; press < 20; ++press) {
            const quint32 stamp =
                (origin == 0 ? 12345u + quint32(press) * 700u : tickNow(clocks) + origin);
            clocks.monotonicNs += 2 * Ms;
            QCOMPARE(pressClock.engineTick(stamp), TrialEngine::NoEventTick);
            clocks.monotonicNs += 700 * Ms;
        }
        QVERIFY(!pressClock.decidedClock());
    }

    // An X server stamps with the kernel's coarse monotonic clock where that
    // ticks at least every millisecond, as Xorg decides it; the stamp then
    // lies up to a tick behind the press, which must not count early. The
    // press at 7000.8 ms on the monotonic clock.
    void coarseServerClockNeverCountsAPressEarly_data()
    {
        QTest::addColumn<qint64>("coarseResolutionNs");
        QTest::addColumn<qint64>("serverBehindNs");
        QTest::addColumn<SystemClock>("stampedOn");
        QTest::addColumn<quint32>("tick");

        const qint64 none = -1;
        // The server's clock shows 6999.9 ms, so the stamp is 6999 for a press at 7000.8. One
        // millisecond is added to make up for the coarse tick, which gives 7000.
        QTest::newRow("coarse at 1 ms (HZ=1000), a tick behind: the press's millisecond")
            << Ms << 900000LL << SystemClock::Monotonic << 7000u;
        // The stamp is already 7000, but it looks the same whether the coarse clock has just
        // ticked or is about to. The millisecond is added here too, so 7001 is the price of never
        // being early.
        QTest::newRow("coarse at 1 ms (HZ=1000), just ticked: a millisecond later")
            << Ms << 100000LL << SystemClock::Monotonic << 7001u;
        QTest::newRow("coarse at 4 ms (HZ=250): Xorg stamps with the fine clock")
            << 4 * Ms << 0LL << SystemClock::Monotonic << 7000u;
        QTest::newRow("no coarse clock: as stamped")
            << none << 0LL << SystemClock::Monotonic << 7000u;
        // The added millisecond belongs to monotonic stamps only; a real-time stamp is converted
        // without it even when the coarse clock ticks every millisecond.
        QTest::newRow("coarse at 1 ms, stamps on the real-time clock: as stamped")
            << Ms << 0LL << SystemClock::Realtime << 7000u;
    }

    void coarseServerClockNeverCountsAPressEarly()
    {
        QFETCH(qint64, coarseResolutionNs);
        QFETCH(qint64, serverBehindNs);
        QFETCH(SystemClock, stampedOn);
        QFETCH(quint32, tick);

        FakeSystemClocks clocks;
        // The -1 of the row without a coarse clock is not written to the fake, which then keeps
        // the value it starts with.
        if (coarseResolutionNs > 0)
            clocks.coarseResolutionNs = coarseResolutionNs;
        // The monotonic clock is first set to the server's lagging reading for the stamp, then to
        // 2 ms after the true press for the handling. The lag thus shows up in the stamp alone.
        clocks.monotonicNs = 7000 * Ms + 800000 - serverBehindNs;
        const quint32 stamp = stampNow(clocks, stampedOn);
        clocks.monotonicNs = 7000 * Ms + 800000 + 2 * Ms;
        PressClock pressClock(clocks);

        QCOMPARE(pressClock.engineTick(stamp), tick);
        QCOMPARE(pressClock.decidedClock(), std::optional(stampedOn));
    }

    void pressWithoutStampIsNone()
    {
        FakeSystemClocks clocks;
        // With both clocks at zero, a stamp of 0 would be a perfect fit with age 0. The refusal
        // can therefore come only from 0 standing for a press without a stamp.
        clocks.monotonicNs = 0;
        clocks.offsetNs[SystemClock::Realtime] = 0;
        PressClock pressClock(clocks);
        QCOMPARE(pressClock.engineTick(0), TrialEngine::NoEventTick);
        QVERIFY(!pressClock.decidedClock());
    }

    // The engine on the converted ticks, with the real-time clock whose
    // milliseconds lie minutes behind the monotonic ones: each result is the
    // reaction, not 0.000, and a false start keeps its mark and number.
    void realtimeStampsBehindTheTrialClockGiveTheReaction()
    {
        zask::test::FakeTickCounter ticks;
        FakeSystemClocks clocks;
        // The engine's tick counter drives the system clocks as well, so the ticks from engineTick
        // and the engine's own readings are on one time line. The lambda refers to ticks, which
        // must outlive the clocks' use of it.
        clocks.followMonotonic = [&ticks] {
            return qint64(ticks.value) * Ms;
        };
        clocks.offsetNs[SystemClock::Realtime] = (qint64(1) << 32) * 400 * Ms - 300000LL * Ms;
        zask::test::FakeTrialView view;
        zask::test::FakeRandomSource random;
        zask::test::FakeBeeper beeper;
        TrialEngine engine(view, ticks, random, beeper);
        PressClock pressClock(clocks);
        // The first number is the time from the previous step to the press, the second how long
        // the press waits before the engine gets it. Only the first may show up in a result.
        const auto press = [&](quint32 reactionMs, quint32 waitedMs) {
            ticks.value += reactionMs;
            const quint32 stamp = stampNow(clocks, SystemClock::Realtime);
            ticks.value += waitedMs;
            engine.Shoot(pressClock.engineTick(stamp));
        };

        engine.Create();
        // Handled after 1 ms, this press starts the first trial and also decides the real-time
        // clock for all the presses that follow.
        press(100, 1);
        engine.Timer1Timer();
        press(230, 3);
        // The press reached the engine 233 ms after the signal, but its stamp puts it at 230 ms,
        // and that is what must be shown.
        QCOMPARE(view.timePanel, QStringLiteral("0.230 sec"));
        press(800, 2);
        // This press comes before the second signal and so is the false start: it beeps once and
        // marks the trial's result.
        press(500, 40);
        QCOMPARE(beeper.beeps, 1);
        engine.Timer1Timer();
        press(310, 90);

        // The minus sign is the false start's mark, not a negative time. The last press was
        // handled 400 ms after the signal, and the 90 ms it waited are left out of the 0.310.
        QCOMPARE(view.messageLine, QStringLiteral("your 2. action time is -0.310 sec"));
        QCOMPARE(pressClock.decidedClock(), std::optional(SystemClock::Realtime));
    }
};

// Runs the tests under a QCoreApplication, so they need no display. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(PressClockTest)
#include "tst_pressclock.moc"
