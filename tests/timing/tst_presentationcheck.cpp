// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FakeSystemClocks.h"
#include "FakeTrialSurroundings.h"

#include "engine/TrialEngine.h"
#include "outside/OutsideContract.h"
#include "timing/PresentationCheck.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using zask::FramePresentation;
using zask::PresentationCheck;
using zask::SystemClock;
using zask::TrialEngine;
using zask::test::FakeSystemClocks;

// Lets the enum be the type of a test data column, which QFETCH reads back. The macro has to stand
// at global scope, outside any namespace.
Q_DECLARE_METATYPE(SystemClock)

namespace {

constexpr qint64 Ms = 1000000;
// A 60 Hz period rounded up to a whole nanosecond. 150 of them make 2 500 000 050 ns, just past
// 2500 ms, so a floored onset stays on the expected millisecond; rounded down, it would fall to
// the one before.
constexpr quint32 Refresh = 16666667;
// The three bits, in order, are vsync, hardware clock and hardware completion. A report needs all
// three to be taken.
constexpr quint32 Vouched = 0x1 | 0x2 | 0x4;
// These are Linux's own clock ids, as a compositor announces them.
constexpr quint32 ClockMonotonic = 1;
constexpr quint32 ClockRealtime = 0;
constexpr quint32 ClockRaw = 4;

// A compositor on real hardware: `clock` against the monotonic clock by
// `offsetNs`, each report read 1.5 ms after the flip it names, of its one
// output.
struct Compositor
{
    quint32 clockId = ClockMonotonic;
    qint64 offsetNs = 0;
    quint32 flags = Vouched;
    qint64 reportDelayNs = 1500000;
    quint32 outputs = 1;
    quint32 output = 33;

    // Builds a report from the flip's monotonic time and the fields as they stand at the call.
    // Tests therefore change a field between two calls to make the target's report differ from the
    // earlier frame's.
    FramePresentation frame(qint64 monotonicNs, quint64 sequence) const
    {
        FramePresentation report;
        report.clockId = clockId;
        report.presentedNs = monotonicNs + offsetNs;
        report.refreshNs = Refresh;
        report.sequence = sequence;
        report.flags = flags;
        report.outputs = outputs;
        report.output = output;
        report.clockRead = true;
        report.receivedMonotonicNs = monotonicNs + reportDelayNs;
        // The same offset goes on both the flip and its receipt, so receivedNs less
        // receivedMonotonicNs is exactly the offset, and taking it from presentedNs gives back
        // monotonicNs.
        report.receivedNs = report.receivedMonotonicNs + offsetNs;
        return report;
    }
};

// Two reports as a compositor sends them: an earlier frame's, and the
// target's `periods` refreshes and `gridOffNs` later. By default as KWin
// sends them: all three flags, no retrace count, 0.7 and 1.6 ms late.
struct ReportSequence
{
    quint32 flags = Vouched;
    quint32 clockId = ClockMonotonic;
    qint64 offsetNs = 0;
    quint32 refreshNs = Refresh;
    // When false, the check is given no earlier frame at all.
    bool earlier = true;
    // Zero stands for a compositor that keeps no retrace count. A value here with zero in the
    // target's makes the two reports unlike in kind.
    quint64 earlierSequence = 0;
    quint64 targetSequence = 0;
    qint64 earlierDelayNs = 700000;
    qint64 targetDelayNs = 1600000;
    // 150 periods at 60 Hz are 2.5 s. A row that changes the refresh changes this as well to keep
    // about the same span.
    qint64 periods = 150;
    qint64 gridOffNs = 0;
    // From the tick read before drawing to the target's light.
    qint64 afterReadingNs = 9 * Ms + 300000;
};

// The earlier frame at `at`, the target's 150 retraces later.
std::optional<quint32> onsetAfterEarlier(PresentationCheck &check, const Compositor &compositor,
                                         qint64 at, quint32 readBeforeDrawing)
{
    // The counts 1000 and 1150 agree with the 150 periods between the two times, so the pair
    // passes on its retrace count and only the reading can still refuse it.
    check.takeEarlierFrame(compositor.frame(at, 1000));
    return check.targetOnset(compositor.frame(at + 150LL * Refresh, 1150), readBeforeDrawing);
}

} // namespace

// Lets whole report sequences be a data column, so that a row can change one field and keep the
// defaults of the others.
Q_DECLARE_METATYPE(ReportSequence)

class PresentationCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyTheHardwaresWordIsTaken_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<bool>("taken");

        const char *names[] = {"vsync", "hardware clock", "hardware completion"};
        // Goes through every combination of four bits. Only 7 and 15 are taken: the fourth bit,
        // zero copy, neither helps nor harms a report.
        for (quint32 flags = 0; flags < 16; ++flags) {
            QString name;
            for (int bit = 0; bit < 3; ++bit) {
                if (flags & (1u << bit))
                    name += (name.isEmpty() ? QString() : QStringLiteral(" + ")) +
                            QLatin1String(names[bit]);
            }
            if (name.isEmpty())
                name = QStringLiteral("no flags, as weston nested");
            if (flags & 0x8)
                name += QStringLiteral(", zero copy");
            if (flags == 0x4)
                name += QStringLiteral(", as mutter nested");
            // Masked before comparing, so bits outside the three cannot turn a vouched report into
            // a refused one.
            QTest::newRow(qPrintable(name)) << flags << ((flags & Vouched) == Vouched);
        }
    }

    void onlyTheHardwaresWordIsTaken()
    {
        QFETCH(quint32, flags);
        QFETCH(bool, taken);

        PresentationCheck check;
        Compositor compositor;
        // Given before the flags change, so the earlier frame is vouched for in every row and the
        // target's flags alone decide.
        check.takeEarlierFrame(compositor.frame(10000 * Ms, 1000));
        compositor.flags = flags;
        const std::optional<quint32> onset =
            check.targetOnset(compositor.frame(10000 * Ms + 150LL * Refresh, 1150), 12490);

        QCOMPARE(onset.has_value(), taken);
    }

    // The onset on the trial's clock, floored, whatever clock it is reported
    // on; never a moment after the light.
    void onsetIsConvertedFromTheAnnouncedClock_data()
    {
        QTest::addColumn<quint32>("clockId");
        QTest::addColumn<qint64>("offsetNs");
        QTest::addColumn<qint64>("earlierNs");
        QTest::addColumn<bool>("clockRead");
        QTest::addColumn<quint32>("onset");

        // 150 retraces after 10 000 ms: 12 500.00005 ms.
        QTest::newRow("monotonic") << ClockMonotonic << 0LL << 10000 * Ms << true << 12500u;
        // The offset is about 1.78e18 ns, which still fits in 64 signed bits, and has a part below
        // a millisecond. The onset must come out as on the monotonic clock.
        QTest::newRow("real-time")
            << ClockRealtime << 1781000000LL * 1000000000 + 123456 << 10000 * Ms << true << 12500u;
        // The flip's time plus this offset is below zero, about -3587.5 s, and must still convert
        // back to 12 500 ms.
        QTest::newRow("raw, as weston announces")
            << ClockRaw << -3600LL * 1000000000 - 987654 << 10000 * Ms << true << 12500u;
        // The onset column is a filler here: a refused report has no onset, so it is never
        // compared.
        QTest::newRow("a clock not known") << 11u << 0LL << 10000 * Ms << false << 0u;
        // The trial's ticks wrap at 2^32 ms.
        QTest::newRow("across the wrap of the trial's ticks")
            << ClockMonotonic << 0LL << (qint64(1) << 32) * Ms - 2000 * Ms << true << 500u;
    }

    void onsetIsConvertedFromTheAnnouncedClock()
    {
        QFETCH(quint32, clockId);
        QFETCH(qint64, offsetNs);
        QFETCH(qint64, earlierNs);
        QFETCH(bool, clockRead);
        QFETCH(quint32, onset);

        Compositor compositor;
        compositor.clockId = clockId;
        compositor.offsetNs = offsetNs;
        PresentationCheck check;
        check.takeEarlierFrame(compositor.frame(earlierNs, 1000));
        FramePresentation target = compositor.frame(earlierNs + 150LL * Refresh, 1150);
        // Only the target's report loses its clock reading; the earlier frame's keeps it.
        target.clockRead = clockRead;

        // Read 10 ms before the light.
        const auto readBeforeDrawing = quint32(quint64((earlierNs + 150LL * Refresh) / Ms - 10));
        // The cast above keeps the low 32 bits, as the trial's ticks do. In the wrap row the light
        // is at 2^32 + 500 ms, so the reading is 490 and the onset 500, and the two still compare
        // in the right order.
        const std::optional<quint32> taken = check.targetOnset(target, readBeforeDrawing);

        QCOMPARE(taken.has_value(), clockRead);
        if (taken)
            QCOMPARE(*taken, onset);
    }

    // A report on a clock the program cannot read is refused without a tick,
    // as there is none to name; the line says why.
    void reportOnAClockNotKnownNamesNoTick()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("zask.timing.debug=true"));
        // A failed QVERIFY or QCOMPARE returns from the test at once, so the guard is what keeps
        // the debug rule from leaking into the tests that follow.
        const auto logOff = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        PresentationCheck check;
        Compositor compositor;
        check.takeEarlierFrame(compositor.frame(10000 * Ms, 1000));
        FramePresentation target = compositor.frame(10000 * Ms + 150LL * Refresh, 1150);
        target.clockId = 11;
        target.clockRead = false;

        // An expected message that is not printed by the end of the test fails it, so this checks
        // the log line as well as hiding it. It has to be registered before the call that logs,
        // and the text has to match whole: no tick may follow.
        QTest::ignoreMessage(
            QtDebugMsg, "presentation of the target: flags 0x7, refused: on a clock not known");
        QVERIFY(!check.targetOnset(target, 12490));
    }

    // The thread may lose the processor between reading the two clocks as a
    // report arrives: the onset may then come out earlier, never later; on
    // the monotonic clock nothing is converted and it comes out exact.
    void clocksReadOnArrivalNeverPlaceTheOnsetLater_data()
    {
        QTest::addColumn<SystemClock>("clock");
        QTest::addColumn<quint32>("clockId");
        QTest::addColumn<qint64>("lostNs");

        QTest::newRow("real-time, nothing lost") << SystemClock::Realtime << ClockRealtime << 0LL;
        QTest::newRow("real-time, 3 ms lost between the readings")
            << SystemClock::Realtime << ClockRealtime << 3 * Ms;
        QTest::newRow("raw, 3 ms lost between the readings")
            << SystemClock::MonotonicRaw << ClockRaw << 3 * Ms;
        QTest::newRow("monotonic, 3 ms lost after the reading")
            << SystemClock::Monotonic << ClockMonotonic << 3 * Ms;
    }

    void clocksReadOnArrivalNeverPlaceTheOnsetLater()
    {
        QFETCH(SystemClock, clock);
        QFETCH(quint32, clockId);
        QFETCH(qint64, lostNs);

        Compositor compositor;
        compositor.clockId = clockId;
        FakeSystemClocks clocks;
        // Taken from the fake clocks themselves, so the time in the report and the clocks read on
        // its arrival agree on how far the two clocks lie apart.
        compositor.offsetNs = clocks.offsetNs[clock];
        // Turned to light at 12 500.4 ms; reported 1.5 ms later.
        const qint64 lightNs = 12500 * Ms + 400000;
        PresentationCheck check;
        check.takeEarlierFrame(compositor.frame(lightNs - 150LL * Refresh, 1000));
        FramePresentation target = compositor.frame(lightNs, 1150);
        // Set only now, after the reports are built: the clocks are to be read at the moment the
        // report comes in, 1.5 ms after the light.
        clocks.monotonicNs = lightNs + 1500000;
        clocks.advanceNs = lostNs;

        // This goes before targetOnset, which converts the flip's time by the two readings held in
        // the report.
        target.readClocksOnArrival(clocks, clock);
        const std::optional<quint32> onset = check.targetOnset(target, 12490);

        QVERIFY(onset);
        // Exact where no time is lost or nothing is converted. Otherwise an earlier onset will do:
        // 12 497 leaves a difference of 3 and passes, while 12 501 leaves -1 and fails. The signed
        // cast makes that -1 visible, as ticks are unsigned.
        if (clock == SystemClock::Monotonic || lostNs == 0)
            QCOMPARE(*onset, 12500u);
        else
            QVERIFY2(qint32(12500u - *onset) >= 0, qPrintable(QString::number(*onset)));
    }

    // A compositor that keeps no retrace count, as KWin on every backend:
    // its report is taken where its time holds by itself, and the log says
    // why it was taken or refused.
    void reportWithoutRetraceCountIsTakenWhereItHolds_data()
    {
        QTest::addColumn<ReportSequence>("reports");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("log");

        const ReportSequence kwin;
        // Each row gets a fresh copy of the defaults and changes only what it is about, so a
        // refusal can be laid to the fields named in that row.
        const auto kwinWith = [&kwin](auto change) {
            ReportSequence reports = kwin;
            change(reports);
            return reports;
        };
        // The expected lines are put together from these prefixes and the reason; the test itself
        // adds the ending with the tick and the delay.
        const QString flags7 = QStringLiteral("presentation of the target: flags 0x7, ");
        const QString noCount = flags7 + QStringLiteral("refused: no retrace count, and ");

        // The 1.6 ms is the default targetDelayNs, and the 0.00 ms follows from a gap of exactly
        // 150 periods.
        QTest::newRow("KWin: prompt and on the refresh grid")
            << kwin << true
            << flags7 + "taken: no retrace count, reported 1.6 ms after its time, 0.00 ms off "
                        "the earlier frame's refresh";
        QTest::newRow("KWin on the real-time clock")
            << kwinWith([](ReportSequence &r) {
                   r.clockId = ClockRealtime;
                   r.offsetNs = 1781000000LL * 1000000000 + 123456;
               })
            << true
            << flags7 + "taken: no retrace count, reported 1.6 ms after its time, 0.00 ms "
                        "off the earlier frame's refresh";
        // The limit itself is still taken. It is much tighter than PromptNs, which applies where a
        // retrace count backs the time.
        QTest::newRow("reported at the limit")
            << kwinWith([](ReportSequence &r) {
                   r.targetDelayNs = PresentationCheck::PromptWithoutCountNs;
               })
            << true
            << flags7 + "taken: no retrace count, reported 4.0 ms after its time, 0.00 ms off "
                        "the earlier frame's refresh";
        QTest::newRow("reported past the limit")
            << kwinWith([](ReportSequence &r) { r.targetDelayNs = 4 * Ms + 100000; }) << false
            << noCount + "reported 4.1 ms after its time";
        // One nanosecond early is enough. This is refused by the general rule on promptness, hence
        // a line that does not mention the missing count.
        QTest::newRow("reported before its own time")
            << kwinWith([](ReportSequence &r) { r.targetDelayNs = -1; }) << false
            << flags7 + "refused: not reported promptly";
        // The earlier frame anchors the grid, so its own time is held to the same limit, even when
        // the target's report is prompt.
        QTest::newRow("the earlier frame reported past the limit")
            << kwinWith([](ReportSequence &r) { r.earlierDelayNs = 5 * Ms; }) << false
            << noCount + "the earlier frame reported 5.0 ms after its time";
        // The allowance is an eighth of the period, about 2.08 ms at 60 Hz: 2.0 ms passes and 2.1
        // ms does not.
        QTest::newRow("2 ms late off the grid")
            << kwinWith([](ReportSequence &r) { r.gridOffNs = 2 * Ms; }) << true
            << flags7 + "taken: no retrace count, reported 1.6 ms after its time, 2.00 ms off "
                        "the earlier frame's refresh";
        QTest::newRow("2.1 ms late off the grid")
            << kwinWith([](ReportSequence &r) { r.gridOffNs = 2 * Ms + 100000; }) << false
            << noCount + "2.10 ms off the earlier frame's refresh";
        // The distance is signed and measured to the nearest refresh, so a flip ahead of the grid
        // is logged as -2.10 ms and not as 14.57 ms late.
        QTest::newRow("2.1 ms early off the grid")
            << kwinWith([](ReportSequence &r) { r.gridOffNs = -2 * Ms - 100000; }) << false
            << noCount + "-2.10 ms off the earlier frame's refresh";
        // The allowance shrinks with the period: an eighth of 6.944 ms is about 0.87 ms, so 0.8 ms
        // passes here. 360 periods keep the gap at about 2.5 s.
        QTest::newRow("144 Hz, 0.8 ms off the grid")
            << kwinWith([](ReportSequence &r) {
                   r.refreshNs = 6944444;
                   r.periods = 360;
                   r.gridOffNs = 800000;
               })
            << true
            << flags7 + "taken: no retrace count, reported 1.6 ms after its time, 0.80 ms "
                        "off the earlier frame's refresh";
        // 0.9 ms would pass at 60 Hz; it is refused because the limit follows the refresh the
        // report names.
        QTest::newRow("144 Hz, 0.9 ms off the grid: past an eighth of the period")
            << kwinWith([](ReportSequence &r) {
                   r.refreshNs = 6944444;
                   r.periods = 360;
                   r.gridOffNs = 900000;
               })
            << false << noCount + "0.90 ms off the earlier frame's refresh";
        QTest::newRow("a free-running timer's time, 7 ms off the grid")
            << kwinWith([](ReportSequence &r) { r.gridOffNs = 7 * Ms; }) << false
            << noCount + "7.00 ms off the earlier frame's refresh";
        // Both frames then carry the same time. That is perfectly on the grid, so it takes a rule
        // of its own to refuse it.
        QTest::newRow("in the earlier frame's own refresh")
            << kwinWith([](ReportSequence &r) { r.periods = 0; }) << false
            << noCount + "not a refresh after the earlier frame";
        // 720 periods of 60 Hz are 12.0 s. The target is still on the grid, but the earlier frame
        // is too old to hold it against.
        QTest::newRow("the earlier frame 12 s before")
            << kwinWith([](ReportSequence &r) { r.periods = 720; }) << false
            << noCount + "the earlier frame 12.0 s before";
        QTest::newRow("no earlier frame")
            << kwinWith([](ReportSequence &r) { r.earlier = false; }) << false
            << flags7 + "refused: no earlier frame to hold it against";
        // An earlier frame with a count cannot serve a target without one, and is treated as if
        // there were none.
        QTest::newRow("the earlier frame with a retrace count")
            << kwinWith([](ReportSequence &r) { r.earlierSequence = 1000; }) << false
            << flags7 + "refused: no earlier frame to hold it against";
        // The reading then comes 1 ms after the light: it is tick 12 501 and the flip's tick is 12
        // 500, and a target cannot be lit before it is drawn.
        QTest::newRow("presented before the tick read before drawing")
            << kwinWith([](ReportSequence &r) { r.afterReadingNs = -Ms; }) << false
            << flags7 + "refused: before the tick read before drawing";
        // Reading and flip both fall in tick 12 500. Equal is accepted, since ticks cannot tell
        // which came first within the millisecond.
        QTest::newRow("presented in the millisecond read before drawing")
            << kwinWith([](ReportSequence &r) { r.afterReadingNs = 0; }) << true
            << flags7 + "taken: no retrace count, reported 1.6 ms after its time, 0.00 ms off "
                        "the earlier frame's refresh";
        // Each as prompt and on the grid as KWin: their flags alone refuse them.
        QTest::newRow("mutter nested: hardware completion alone")
            << kwinWith([](ReportSequence &r) { r.flags = 0x4; }) << false
            << "presentation of the target: flags 0x4, refused: not vouched for by the hardware";
        // A wrong clock alone would not refuse this, as the offset is known; the missing flags do,
        // and the line names them.
        QTest::newRow("weston: no flags, on the raw clock")
            << kwinWith([](ReportSequence &r) {
                   r.flags = 0;
                   r.clockId = ClockRaw;
                   r.offsetNs = -3600LL * 1000000000;
               })
            << false
            << "presentation of the target: flags 0x0, refused: not vouched for by the "
               "hardware";
        QTest::newRow("sway nested: no flags")
            << kwinWith([](ReportSequence &r) { r.flags = 0; }) << false
            << "presentation of the target: flags 0x0, refused: not vouched for by the hardware";
        // Two of the three flags are not enough, even with a prompt time on the grid.
        QTest::newRow("vsync and hardware clock without completion")
            << kwinWith([](ReportSequence &r) { r.flags = 0x3; }) << false
            << "presentation of the target: flags 0x3, refused: not vouched for by the hardware";
    }

    void reportWithoutRetraceCountIsTakenWhereItHolds()
    {
        QFETCH(ReportSequence, reports);
        QFETCH(bool, taken);
        QFETCH(QString, log);

        QLoggingCategory::setFilterRules(QStringLiteral("zask.timing.debug=true"));
        const auto logOff = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        Compositor compositor;
        compositor.clockId = reports.clockId;
        compositor.offsetNs = reports.offsetNs;
        compositor.flags = reports.flags;
        // The 0.2 ms keeps the default light at 12 500.2 ms, clear of the edge of a millisecond.
        // With the default 9.3 ms before it, the reading is tick 12 490.
        const qint64 earlierAt = 10000 * Ms + 200000;
        const qint64 lightNs =
            earlierAt + reports.periods * qint64(reports.refreshNs) + reports.gridOffNs;
        // Sets the shared compositor's delay before each report, so the earlier frame and the
        // target can be late by different amounts.
        const auto report = [&](qint64 at, quint64 sequence, qint64 delayNs) {
            compositor.reportDelayNs = delayNs;
            FramePresentation frame = compositor.frame(at, sequence);
            frame.refreshNs = reports.refreshNs;
            return frame;
        };
        PresentationCheck check;
        if (reports.earlier)
            check.takeEarlierFrame(
                report(earlierAt, reports.earlierSequence, reports.earlierDelayNs));
        const FramePresentation target =
            report(lightNs, reports.targetSequence, reports.targetDelayNs);
        const auto readBeforeDrawing = quint32(quint64((lightNs - reports.afterReadingNs) / Ms));
        // 7 names the target's own commit and 8 the one after it. This goes before
        // takeTargetReport, which matches a report to the target by these numbers.
        check.targetRequested(7, 8, readBeforeDrawing);

        // Taken or refused, the line names the report's own tick and how
        // long after its time it came.
        const QString line = log + QStringLiteral("; its tick %1, reported %2 us after it")
                                       .arg(quint64(lightNs / Ms))
                                       .arg(reports.targetDelayNs / 1000);
        // For the default row the line ends in "its tick 12500, reported 1600 us after it". A
        // delay of -1 ns divides to 0 us, as integer division drops the fraction.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
        // The first argument says the report is for the target's own commit, not the next, and 7
        // matches the number asked for above.
        const std::optional<quint32> onset = check.takeTargetReport(false, 7, &target);

        QCOMPARE(onset.has_value(), taken);
        // Compared with the floored time of the light itself, so a flip off the grid keeps its own
        // tick and is not moved onto the refresh.
        if (onset)
            QCOMPARE(*onset, quint32(quint64(lightNs / Ms)));
    }

    void reportMustComePromptly_data()
    {
        QTest::addColumn<qint64>("reportDelayNs");
        QTest::addColumn<bool>("taken");

        QTest::newRow("at once") << 0LL << true;
        // A little more than one period, which would be refused without a retrace count, where the
        // limit is 4 ms.
        QTest::newRow("a frame later") << 17 * Ms << true;
        QTest::newRow("at the limit") << PresentationCheck::PromptNs << true;
        // One nanosecond past the limit is refused, so the limit is inclusive and exact.
        QTest::newRow("past the limit") << PresentationCheck::PromptNs + 1 << false;
        QTest::newRow("from the future") << -1LL << false;
        // An hour before its own time: what comes out when flip and receipt are counted from
        // different origins.
        QTest::newRow("from another origin") << -3600LL * 1000000000 << false;
    }

    void reportMustComePromptly()
    {
        QFETCH(qint64, reportDelayNs);
        QFETCH(bool, taken);

        PresentationCheck check;
        Compositor compositor;
        check.takeEarlierFrame(compositor.frame(10000 * Ms, 1000));
        // Changed after the earlier frame was handed over, so that one keeps its 1.5 ms and the
        // target's delay alone is tested.
        compositor.reportDelayNs = reportDelayNs;

        QCOMPARE(check.targetOnset(compositor.frame(10000 * Ms + 150LL * Refresh, 1150), 12490)
                     .has_value(),
                 taken);
    }

    // Against the earlier frame's report: as many retraces as periods.
    void reportMustAgreeWithTheRefresh_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<qint64>("elapsedNs");
        QTest::addColumn<qint64>("retraces");
        QTest::addColumn<quint32>("refresh");
        QTest::addColumn<bool>("taken");

        QTest::newRow("150 retraces in 150 periods")
            << "vouched" << 150LL * Refresh << 150LL << Refresh << true;
        // Refresh / 4 is 4 166 666 ns after integer division. That much is accepted, and the next
        // row, one nanosecond more, is not.
        QTest::newRow("a quarter period off")
            << "vouched" << 150LL * Refresh + Refresh / 4 << 150LL << Refresh << true;
        QTest::newRow("more than a quarter period off")
            << "vouched" << 150LL * Refresh + Refresh / 4 + 1 << 150LL << Refresh << false;
        // The count is one ahead of the time, a whole period of disagreement and far outside the
        // quarter allowed.
        QTest::newRow("a retrace too many")
            << "vouched" << 150LL * Refresh << 151LL << Refresh << false;
        // No time and no retrace between the two: they agree with each other, but the target
        // cannot share the earlier frame's flip.
        QTest::newRow("the same retrace") << "vouched" << 0LL << 0LL << Refresh << false;
        // Time goes forward while the sequence falls from 1000 to 850.
        QTest::newRow("counted back") << "vouched" << 150LL * Refresh << -150LL << Refresh << false;
        // 2^62 retraces times the period does not fit in 64 bits, so such a count has to be
        // refused without trusting a product that overflows.
        QTest::newRow("a count far off")
            << "vouched" << 150LL * Refresh << (1LL << 62) << Refresh << false;
        // The two reports must name the very same refresh: a single nanosecond of difference
        // refuses the target, though the times would still agree.
        QTest::newRow("another refresh")
            << "vouched" << 150LL * Refresh << 150LL << Refresh + 1 << false;
        QTest::newRow("no refresh known") << "vouched" << 150LL * Refresh << 150LL << 0u << false;
        QTest::newRow("no earlier frame") << "none" << 150LL * Refresh << 150LL << Refresh << false;
        QTest::newRow("earlier frame not vouched")
            << "unvouched" << 150LL * Refresh << 150LL << Refresh << false;
        QTest::newRow("earlier frame on another clock")
            << "other clock" << 150LL * Refresh << 150LL << Refresh << false;
    }

    void reportMustAgreeWithTheRefresh()
    {
        QFETCH(QString, earlier);
        QFETCH(qint64, elapsedNs);
        QFETCH(qint64, retraces);
        QFETCH(quint32, refresh);
        QFETCH(bool, taken);

        PresentationCheck check;
        Compositor compositor;
        // Changes to the earlier frame are made before it is handed over. The target keeps all
        // flags and the monotonic clock in every row, so a refusal comes from the earlier frame or
        // the refresh.
        FramePresentation first = compositor.frame(10000 * Ms, 1000);
        if (earlier == QLatin1String("unvouched"))
            first.flags = 0x4;
        if (earlier == QLatin1String("other clock"))
            first.clockId = ClockRaw;
        if (earlier != QLatin1String("none"))
            check.takeEarlierFrame(first);
        FramePresentation target = compositor.frame(10000 * Ms + elapsedNs, 1000 + retraces);
        target.refreshNs = refresh;

        // The reading of 9990 lies before even the earlier frame at 10 000 ms, so no row is
        // refused for coming before the drawing.
        QCOMPARE(check.targetOnset(target, 9990).has_value(), taken);
    }

    // The target's own commit speaks for it; the next one never, not even
    // where the target's was superseded unseen (discarded).
    void targetReportOrTheNextCommitsStandsIn_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<QString>("onsetFrom");
        // The next commit's flip, in refreshes after 10 000 ms; the drawing
        // began at 12 490 ms, and the first refresh after it is the 150th.
        QTest::addColumn<int>("nextRetraces");

        QTest::newRow("target presented: its onset") << "vouched"
                                                     << "vouched" << false << "target" << 151;
        // A target that was shown but not vouched for settles the matter: its light is known to
        // have come with its own commit, so the next one's time would be too late.
        QTest::newRow("target presented, not vouched: none, the next is no stand-in")
            << "unvouched"
            << "vouched" << false << "none" << 151;
        QTest::newRow("target discarded, next presented on the first refresh after the drawing: "
                      "its onset")
            << "discarded"
            << "vouched" << false << "next" << 150;
        // The 150th refresh is at 12 500 ms and the 151st at about 12 516.7 ms. On the later one
        // the target may already have been lit for a whole refresh.
        QTest::newRow("target discarded, next presented a refresh later: none, a commit of "
                      "Qt's may have shown it first")
            << "discarded"
            << "vouched" << false << "none" << 151;
        QTest::newRow("target discarded, next not vouched: none")
            << "discarded"
            << "unvouched" << false << "none" << 151;
        QTest::newRow("target discarded, next discarded: none")
            << "discarded"
            << "discarded" << false << "none" << 151;
        QTest::newRow("target discarded, no next report: none")
            << "discarded"
            << "missing" << false << "none" << 151;
        // Without word that the target was discarded, the next commit may not speak for it.
        QTest::newRow("next presented alone: none") << "missing"
                                                    << "vouched" << false << "none" << 151;
        // Both reports are sound but carry the numbers 5 and 6, while the current target was
        // requested as 7 and 8.
        QTest::newRow("reports asked for an earlier target: ignored")
            << "vouched"
            << "vouched" << true << "none" << 151;
        QTest::newRow("an earlier target discarded, its next presented: ignored")
            << "discarded"
            << "vouched" << true << "none" << 151;
    }

    void targetReportOrTheNextCommitsStandsIn()
    {
        QFETCH(QString, target);
        QFETCH(QString, next);
        QFETCH(bool, stale);
        QFETCH(QString, onsetFrom);
        QFETCH(int, nextRetraces);

        PresentationCheck check;
        Compositor compositor;
        check.takeEarlierFrame(compositor.frame(10000 * Ms, 1000));
        check.targetRequested(7, 8, 12490);
        const quint64 asked = stale ? 5 : 7;
        // Plays one commit's outcome: "missing" makes no call at all, "discarded" passes a null
        // report, and the others pass a report, with only the completion flag when unvouched.
        const auto deliver = [&](bool nextCommit, const QString &outcome, int retraces) {
            if (outcome == QLatin1String("missing"))
                return std::optional<quint32>();
            FramePresentation report =
                compositor.frame(10000 * Ms + retraces * qint64(Refresh), 1000 + retraces);
            if (outcome == QLatin1String("unvouched"))
                report.flags = 0x4;
            return check.takeTargetReport(nextCommit, asked + (nextCommit ? 1 : 0),
                                          outcome == QLatin1String("discarded") ? nullptr
                                                                                : &report);
        };
        // The target's outcome goes in first, as the check must know it was discarded before the
        // next commit's report can count.
        const std::optional<quint32> fromTarget = deliver(false, target, 150);
        const std::optional<quint32> fromNext = deliver(true, next, nextRetraces);

        // 150 and 151 retraces after 10 000 ms.
        QCOMPARE(fromTarget, onsetFrom == QLatin1String("target") ? std::optional<quint32>(12500)
                                                                  : std::nullopt);
        // Where the next commit stands in, it is on the 150th refresh as the target would have
        // been, so the tick is again 12 500.
        QCOMPARE(fromNext,
                 onsetFrom == QLatin1String("next") ? std::optional<quint32>(12500) : std::nullopt);
    }

    // A vouched report moves the start tick only inside the span from the
    // reading before drawing to now, while the target is up and the
    // reaction not yet taken.
    void engineTakesTheOnsetOnlyForTheShownTarget_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<qint64>("presentedMs");
        QTest::addColumn<qint32>("lastResult");

        // The target read up at 10 000 ms, reacted to at 10 250 ms.
        QTest::newRow("presented inside the span: taken") << "target up" << 10017LL << 233;
        // The bounds are inclusive: an onset equal to the start tick is accepted and leaves the
        // result at 250.
        QTest::newRow("presented at the reading: taken") << "target up" << 10000LL << 250;
        // The check itself refuses this one, as the flip lies before the reading of 10 000, so the
        // engine is never told.
        QTest::newRow("presented before the reading: refused") << "target up" << 9990LL << 250;
        // The report comes in at 10 020 ms and names 10 030, a time not yet reached, so the start
        // tick stays.
        QTest::newRow("presented after now: refused") << "target up" << 10030LL << 250;
        // The report arrives at 10 260 ms, when the result of 250 already stands; a taken onset
        // would have turned it into 233.
        QTest::newRow("after the reaction: refused") << "result" << 10017LL << 250;
        QTest::newRow("after a new arming: refused") << "rearmed" << 10017LL << 300;
        // The second target is read up at 12 300 ms and reacted to at 12 600. Taking the old onset
        // of 10 017 would make the result 2583 instead of 300.
        QTest::newRow("while the next target is up: refused") << "next target" << 10017LL << 300;
    }

    void engineTakesTheOnsetOnlyForTheShownTarget()
    {
        QFETCH(QString, when);
        QFETCH(qint64, presentedMs);
        QFETCH(qint32, lastResult);

        zask::test::FakeTrialView view;
        zask::test::FakeTickCounter ticks;
        zask::test::FakeRandomSource random;
        zask::test::FakeBeeper beeper;
        TrialEngine engine(view, ticks, random, beeper);
        PresentationCheck check;
        Compositor compositor;
        // Placed exactly 150 periods before the flip, whatever the row, so the check finds count
        // and time in agreement and the engine's own rule is what the row tests.
        check.takeEarlierFrame(compositor.frame(presentedMs * Ms - 150LL * Refresh, 1000));
        // Moves the tick counter to the moment of arrival first, because the engine judges the
        // onset against the current tick.
        const auto reportArrives = [&](quint32 at) {
            ticks.value = at;
            // The report speaks for the first target, read up at 10 000 ms.
            if (const auto onset =
                    check.targetOnset(compositor.frame(presentedMs * Ms, 1150), 10000))
                engine.takeDrawingTick(*onset);
        };
        // Create readies the engine, the first Shoot arms a trial, and the timer's expiry shows
        // the target, taking the tick set just before it as the start.
        engine.Create();
        engine.Shoot();
        ticks.value = 10000;
        engine.Timer1Timer();
        if (when == QLatin1String("target up"))
            reportArrives(10020);
        ticks.value = 10250;
        engine.Shoot();
        if (when == QLatin1String("result"))
            reportArrives(10260);
        // A second trial follows for the last two rows: one Shoot arms it, and the report arrives
        // either during the delay or once the second target is up.
        if (when != QLatin1String("target up") && when != QLatin1String("result")) {
            engine.Shoot();
            if (when == QLatin1String("rearmed"))
                reportArrives(10300);
            ticks.value = 12300;
            engine.Timer1Timer();
            if (when == QLatin1String("next target"))
                reportArrives(12305);
            ticks.value = 12600;
            engine.Shoot();
        }

        // The first result may change only when the report came while its target was up; in the
        // other rows it must stay 250, even after a late report.
        QCOMPARE(engine.results().front().signedMilliseconds(),
                 when == QLatin1String("target up") ? lastResult : 250);
        QCOMPARE(engine.results().back().signedMilliseconds(), lastResult);
    }

    // A press handled before the target's report: judged against the light
    // the report names, where it is taken in time; before it, a false start.
    // The target is read up at 10 000 ms and turns to light at 10 016.4 ms.
    void pressBeforeTheReportIsJudgedAgainstTheLight_data()
    {
        QTest::addColumn<quint32>("press");
        QTest::addColumn<QString>("report");
        QTest::addColumn<qint64>("reportedAfterNs");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("messagePanel");
        QTest::addColumn<QString>("messageLine");

        const qint64 prompt = 1500000;
        // The light at 10 016.4 ms gives onset 10 016, and the press at 10 010 lies before it. The
        // test then presses again at 10 300: 284 ms, shown negative because of the false start.
        QTest::newRow("pressed before the light: a false start, the next press marked")
            << 10010u << "vouched" << prompt << 1 << "press any key"
            << "your 1. action time is -0.284 sec";
        // The report comes at about 10 049.4 ms, after the press at 10 040, yet the time runs from
        // the onset: 10 040 - 10 016 = 24 ms.
        QTest::newRow("pressed after the light, reported a frame late: from the light")
            << 10040u << "vouched" << 33 * Ms << 0 << "press any key"
            << "your 1. action time is 0.024 sec";
        // Without a report to place the light, from the tick read before
        // drawing, which lies before it: never shorter than the user's time.
        QTest::newRow("report refused: from the tick read before drawing")
            << 10010u << "unvouched" << prompt << 0 << "press any key"
            << "your 1. action time is 0.010 sec";
        // The report is refused for its delay, so the press counts from the start tick: 10 010 -
        // 10 000 = 10 ms.
        QTest::newRow("report past the bound: from the tick read before drawing")
            << 10010u << "late" << PresentationCheck::PromptNs + Ms << 0 << "press any key"
            << "your 1. action time is 0.010 sec";
        QTest::newRow("no report before the wait ends: from the tick read before drawing")
            << 10010u << "never" << 0LL << 0 << "press any key"
            << "your 1. action time is 0.010 sec";
    }

    void pressBeforeTheReportIsJudgedAgainstTheLight()
    {
        QFETCH(quint32, press);
        QFETCH(QString, report);
        QFETCH(qint64, reportedAfterNs);
        QFETCH(int, beeps);
        QFETCH(QString, messagePanel);
        QFETCH(QString, messageLine);

        zask::test::FakeTrialView view;
        zask::test::FakeTickCounter ticks;
        zask::test::FakeRandomSource random;
        zask::test::FakeBeeper beeper;
        TrialEngine engine(view, ticks, random, beeper);
        PresentationCheck check;
        Compositor compositor;
        const qint64 lightNs = 10016 * Ms + 400000;
        check.takeEarlierFrame(compositor.frame(lightNs - 150LL * Refresh, 1000));
        engine.Create();
        engine.Shoot();
        ticks.value = 10000;
        engine.Timer1Timer();
        // As the window does while showing the target.
        check.targetRequested(7, 8, engine.startTick());
        // From here a press is held back until the onset is known or the wait ends. Without this
        // call, Shoot would give a result at once.
        engine.expectOnset();

        // The press is handled 1 ms after it was made. Shoot is given the press's own tick, and
        // the results show that this one is used, not the counter's.
        ticks.value = press + 1;
        engine.Shoot(press);
        // Nothing is judged yet: no beep, no result, the target's text still up, and the wait for
        // the onset running.
        QCOMPARE(beeper.beeps, 0);
        QCOMPARE(view.messagePanel, QStringLiteral("Zask!"));
        QVERIFY(engine.results().empty());
        QVERIFY(view.onsetWaitEnabled);

        if (report == QLatin1String("never")) {
            // The wait is counted from the handling of the press, so the counter moves on by its
            // full length before the timeout is played.
            ticks.value = press + 1 + TrialEngine::OnsetWaitMs;
            engine.onsetWaitTimeout();
        } else {
            // The window's own steps as the report comes in.
            compositor.reportDelayNs = reportedAfterNs;
            compositor.flags = report == QLatin1String("unvouched") ? 0x4 : Vouched;
            const FramePresentation target = compositor.frame(lightNs, 1150);
            // The tick at which the report is read: with the prompt delay, 10 016.4 + 1.5 ms gives
            // 10 017.
            ticks.value = quint32(quint64(target.receivedMonotonicNs / Ms));
            if (const std::optional<quint32> onset = check.takeTargetReport(false, 7, &target))
                engine.takeDrawingTick(*onset);
            else if (!check.targetReportDue())
                engine.takeNoOnset();
        }
        // Every way out ends the wait: a taken onset, a refused report, or the timeout.
        QVERIFY(!view.onsetWaitEnabled);
        // A false start leaves the target up without a result, so another press is needed to end
        // the trial.
        if (beeps) {
            QCOMPARE(view.messagePanel, QStringLiteral("earlier"));
            QVERIFY(engine.results().empty());
            ticks.value = 10301;
            engine.Shoot(10300);
        }

        QCOMPARE(beeper.beeps, beeps);
        QCOMPARE(view.messagePanel, messagePanel);
        QCOMPARE(view.messageLine, messageLine);
        QCOMPARE(engine.results().size(), std::size_t(1));
    }

    // Whether a report for the shown target is still to come.
    void targetReportIsDueUntilOneSpeaksForIt()
    {
        PresentationCheck check;
        QVERIFY(!check.targetReportDue());
        // Zero for both numbers means no report was asked for, so none is due.
        check.targetRequested(0, 0, 10000);
        QVERIFY(!check.targetReportDue());

        Compositor compositor;
        const FramePresentation frame = compositor.frame(10016 * Ms, 1150);
        check.targetRequested(7, 8, 10000);
        QVERIFY(check.targetReportDue());
        // A report numbered 5 belongs to another target and leaves this one waiting.
        check.takeTargetReport(false, 5, &frame);
        QVERIFY(check.targetReportDue());
        // Discarded: the next commit's report may still stand in for it.
        check.takeTargetReport(false, 7, nullptr);
        QVERIFY(check.targetReportDue());
        // No earlier frame was given, so this report yields no onset. It still ends the wait,
        // since nothing further can speak for the target.
        check.takeTargetReport(true, 8, &frame);
        QVERIFY(!check.targetReportDue());

        // With no next commit to stand in, the discard alone settles it.
        check.targetRequested(9, 0, 10000);
        check.takeTargetReport(false, 9, nullptr);
        QVERIFY(!check.targetReportDue());
        check.targetRequested(11, 12, 10000);
        // The target's own report settles it at once, without waiting for commit 12.
        check.takeTargetReport(false, 11, &frame);
        QVERIFY(!check.targetReportDue());
    }

    // Where the report may name a later flip than the first light, on
    // another output or of a later commit, the result counts from the tick
    // read before drawing, and the account says why.
    void doubtfulReportLeavesTheTickReadBeforeDrawing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint32>("result");
        QTest::addColumn<QString>("log");

        const QString refused = QStringLiteral("presentation of the target: flags 0x7, refused: ");
        // The target read up at 10 000 ms, lit at 10 017 ms, reacted to at
        // 10 250 ms.
        QTest::newRow("one output, the earlier frame's: the onset taken")
            << "one output" << 233
            << "presentation of the target: flags 0x7, taken: on the earlier frame's retrace count";
        // 250 is 10 250 less the reading of 10 000; 233 in the row above is 10 250 less the onset
        // of 10 017. The result alone thus shows whether the onset was used.
        QTest::newRow("two outputs: a window across both or mirrored")
            << "two outputs" << 250 << refused + "the window may be on more than one of 2 outputs";
        QTest::newRow("no output known")
            << "no output known" << 250 << refused + "on no output known";
        // Flip times of two outputs do not share a grid, so the earlier frame is no measure for
        // this target.
        QTest::newRow("the earlier frame on another output")
            << "earlier on another output" << 250
            << refused + "the earlier frame not on the same one output";
        // The output named is the same, but with two in play the earlier frame is as doubtful as a
        // target would be.
        QTest::newRow("the earlier frame while there were two outputs")
            << "earlier with two outputs" << 250
            << refused + "the earlier frame not on the same one output";
        QTest::newRow("target discarded, the next commit presented a refresh after the first")
            << "stand-in" << 250
            << refused + "the commit after the discarded target, not on the first refresh after "
                         "the drawing";
    }

    void doubtfulReportLeavesTheTickReadBeforeDrawing()
    {
        QFETCH(QString, path);
        QFETCH(qint32, result);
        QFETCH(QString, log);

        QLoggingCategory::setFilterRules(QStringLiteral("zask.timing.debug=true"));
        const auto logOff = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        zask::test::FakeTrialView view;
        zask::test::FakeTickCounter ticks;
        zask::test::FakeRandomSource random;
        zask::test::FakeBeeper beeper;
        TrialEngine engine(view, ticks, random, beeper);
        PresentationCheck check;
        Compositor compositor;
        const qint64 lightNs = 10017 * Ms + 400000;
        FramePresentation earlier = compositor.frame(lightNs - 150LL * Refresh, 1000);
        if (path == QLatin1String("earlier on another output"))
            earlier.output = 34;
        if (path == QLatin1String("earlier with two outputs"))
            earlier.outputs = 2;
        // Handed over only after the row's changes; the target's are made on its own report below,
        // so each row disturbs one side.
        check.takeEarlierFrame(earlier);
        FramePresentation target = compositor.frame(lightNs, 1150);
        if (path == QLatin1String("two outputs"))
            target.outputs = 2;
        if (path == QLatin1String("no output known")) {
            target.outputs = 0;
            target.output = 0;
        }
        engine.Create();
        engine.Shoot();
        ticks.value = 10000;
        engine.Timer1Timer();
        // The engine's start tick is the reading before drawing. The check refuses flips before
        // it, and the result falls back to it.
        check.targetRequested(7, 8, engine.startTick());
        // Late enough for the next commit's flip, a refresh later, too.
        ticks.value = 10040;

        // A report's line ends in its tick and how late it came, whatever they are.
        if (log.startsWith(QLatin1String("presentation of the target: ")))
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(u'^' + QRegularExpression::escape(log) +
                                                    QStringLiteral("; its tick [0-9]+, reported "
                                                                   "-?[0-9]+ us after it$")));
        else
            QTest::ignoreMessage(QtDebugMsg, qPrintable(log));
        std::optional<quint32> onset;
        if (path == QLatin1String("stand-in")) {
            QTest::ignoreMessage(QtDebugMsg, "presentation of the target: discarded");
            QCOMPARE(check.takeTargetReport(false, 7, nullptr), std::nullopt);
            // The flip moves on a refresh, to about 10 034.1 ms, and the count with it, to 1151.
            // The report is consistent in itself, and is refused only for standing in too late.
            target = compositor.frame(lightNs + Refresh, 1151);
            onset = check.takeTargetReport(true, 8, &target);
        } else {
            onset = check.takeTargetReport(false, 7, &target);
        }
        // A refused report leaves the engine alone, and its start tick stays at 10 000.
        if (onset)
            engine.takeDrawingTick(*onset);
        ticks.value = 10250;
        engine.Shoot();

        QCOMPARE(engine.results().back().signedMilliseconds(), result);
        // Padded to three digits, so the text matches the window's milliseconds for a result below
        // 100 too.
        QCOMPARE(
            view.messageLine,
            QStringLiteral("your 1. action time is 0.%1 sec").arg(result, 3, 10, QLatin1Char('0')));
    }

    // A false start before a target whose onset is vouched for: the result
    // counts from the onset, keeps its mark and its number.
    void falseStartKeepsItsMarkAndNumber()
    {
        zask::test::FakeTrialView view;
        zask::test::FakeTickCounter ticks;
        zask::test::FakeRandomSource random;
        zask::test::FakeBeeper beeper;
        TrialEngine engine(view, ticks, random, beeper);
        PresentationCheck check;
        Compositor compositor;

        engine.Create();
        engine.Shoot();
        ticks.value = 10000;
        engine.Timer1Timer();
        ticks.value = 10300;
        engine.Shoot();
        // The Shoot before this one ended the first trial with 300 ms; this one arms the second,
        // still at tick 10 300.
        engine.Shoot();
        ticks.value = 11000;
        // Pressed during the delay, before any target: a false start, which beeps, adds no result
        // and marks the trial.
        engine.Shoot();
        QCOMPARE(beeper.beeps, 1);
        ticks.value = 20000;
        engine.Timer1Timer();
        // The report is read while the target is up, so the onset of 20 016 lies between the start
        // at 20 000 and now, and is accepted.
        ticks.value = 20040;
        // Turned to light 16.4 ms after the reading before drawing.
        const std::optional<quint32> onset =
            onsetAfterEarlier(check, compositor, 20016 * Ms + 400000 - 150LL * Refresh, 20000);
        QCOMPARE(onset, std::optional<quint32>(20016));
        engine.takeDrawingTick(*onset);
        ticks.value = 20400;
        engine.Shoot();

        // 20 400 - 20 016 = 384 ms, negative for the false start. The number is 2, as the false
        // start itself took none; counted from the reading it would have been 400.
        QCOMPARE(view.messageLine, QStringLiteral("your 2. action time is -0.384 sec"));
        QCOMPARE(engine.results().size(), std::size_t(2));
    }
};

// Runs on a QCoreApplication: the reports are plain values and the engine has fakes around it, so
// no display is needed.
QTEST_GUILESS_MAIN(PresentationCheckTest)
#include "tst_presentationcheck.moc"
