// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FakePresentationCompositor.h"
#include "FakeSystemClocks.h"

#include "outside/OutsideContract.h"
#include "timing/PresentationCheck.h"
#include "timing/wayland/WaylandPresentation.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using zask::FramePresentation;
using zask::PresentationCheck;
using zask::SystemClock;
using zask::WaylandPresentation;
using zask::test::FakePresentationCompositor;
using zask::test::FakeSystemClocks;
using Frame = zask::WaylandPresentation::Frame;

Q_DECLARE_METATYPE(SystemClock)

namespace {

constexpr qint64 Ms = 1000000;
constexpr quint32 Refresh = 16666667;

// The report of the `index`th presented signal.
FramePresentation reportOf(const QSignalSpy &presented, qsizetype index)
{
    return presented.at(index).at(2).value<FramePresentation>();
}

} // namespace

// The compositor's reports as they come in on the connection, through the
// very listeners the program's window uses, from a compositor in the
// test's own process.
class WaylandPresentationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<FramePresentation>();
        qRegisterMetaType<Frame>();
    }

    // The thread may lose the processor between reading the two clocks as
    // a report arrives: the onset may then come out earlier, never later;
    // on the monotonic clock nothing is converted and it comes out exact.
    void clocksReadOnArrivalNeverPlaceTheOnsetLater_data()
    {
        QTest::addColumn<SystemClock>("clock");
        QTest::addColumn<quint32>("clockId");
        QTest::addColumn<qint64>("lostNs");

        QTest::newRow("real-time, nothing lost") << SystemClock::Realtime << 0u << 0LL;
        QTest::newRow("real-time, 3 ms lost between the readings")
            << SystemClock::Realtime << 0u << 3 * Ms;
        QTest::newRow("raw, 3 ms lost between the readings")
            << SystemClock::MonotonicRaw << 4u << 3 * Ms;
        QTest::newRow("monotonic, 3 ms lost after the reading")
            << SystemClock::Monotonic << 1u << 3 * Ms;
    }

    void clocksReadOnArrivalNeverPlaceTheOnsetLater()
    {
        QFETCH(SystemClock, clock);
        QFETCH(quint32, clockId);
        QFETCH(qint64, lostNs);

        FakePresentationCompositor compositor(clockId, 1);
        FakeSystemClocks clocks;
        WaylandPresentation presentation(
            compositor.display(), [&compositor] { return compositor.surface(); }, clocks);
        QSignalSpy presented(&presentation, &WaylandPresentation::presented);
        // Turned to light at 12 500.4 ms on the monotonic clock, each
        // report read 1.5 ms after its flip.
        const qint64 lightNs = 12500 * Ms + 400000;
        const qint64 offsetNs = clocks.offsetNs[clock];
        const auto flipReported = [&](Frame frame, qint64 atNs, quint64 sequence) {
            clocks.monotonicNs = atNs + 1500000;
            clocks.advanceNs = lostNs;
            presentation.request(frame);
            FakePresentationCompositor::Report report;
            report.presentedNs = atNs + offsetNs;
            report.sequence = sequence;
            return compositor.present(report);
        };

        QVERIFY(flipReported(Frame::Earlier, lightNs - 150LL * Refresh, 1000));
        QVERIFY(presented.wait(5000));
        QVERIFY(flipReported(Frame::Target, lightNs, 1150));
        QTRY_COMPARE(presented.size(), 2);
        PresentationCheck check;
        check.takeEarlierFrame(reportOf(presented, 0));
        const std::optional<quint32> onset = check.targetOnset(reportOf(presented, 1), 12490);

        QVERIFY(onset);
        if (clock == SystemClock::Monotonic || lostNs == 0)
            QCOMPARE(*onset, 12500u);
        else
            QVERIFY2(qint32(12500u - *onset) >= 0, qPrintable(QString::number(*onset)));
    }

    // Each report says how many outputs the compositor had and which one
    // its frame was on: the one it names, whatever Qt bound of them too,
    // else the only one there was (KWin names none). A window that may be
    // on more than one is not held to the report's.
    void reportSaysItsOutput_data()
    {
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("earlierOutput");
        QTest::addColumn<int>("targetOutput");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("log");

        const QString refused = QStringLiteral("presentation of the target: flags 0x7, refused: ");
        const QString taken = QStringLiteral(
            "presentation of the target: flags 0x7, taken: on the earlier frame's retrace count");
        const QString twoOutputs = refused + "the window may be on more than one of 2 outputs";
        QTest::newRow("one output, both frames on it") << 1 << 0 << 0 << true << taken;
        QTest::newRow("one output, named by neither report, as KWin sends them")
            << 1 << -1 << -1 << true << taken;
        QTest::newRow("two outputs, both frames on the first")
            << 2 << 0 << 0 << false << twoOutputs;
        QTest::newRow("two outputs, the frames on each") << 2 << 1 << 0 << false << twoOutputs;
        QTest::newRow("two outputs, named by neither report")
            << 2 << -1 << -1 << false << twoOutputs;
    }

    void reportSaysItsOutput()
    {
        QFETCH(int, outputs);
        QFETCH(int, earlierOutput);
        QFETCH(int, targetOutput);
        QFETCH(bool, taken);
        QFETCH(QString, log);

        FakePresentationCompositor compositor(1, outputs);
        FakeSystemClocks clocks;
        WaylandPresentation presentation(
            compositor.display(), [&compositor] { return compositor.surface(); }, clocks);
        QSignalSpy presented(&presentation, &WaylandPresentation::presented);
        const qint64 lightNs = 12500 * Ms + 400000;
        const auto flipReported = [&](Frame frame, qint64 atNs, quint64 sequence, int output) {
            clocks.monotonicNs = atNs + 1500000;
            presentation.request(frame);
            FakePresentationCompositor::Report report;
            report.presentedNs = atNs;
            report.sequence = sequence;
            report.syncOutput = output;
            return compositor.present(report);
        };
        QVERIFY(flipReported(Frame::Earlier, lightNs - 150LL * Refresh, 1000, earlierOutput));
        QVERIFY(presented.wait(5000));
        QVERIFY(flipReported(Frame::Target, lightNs, 1150, targetOutput));
        QTRY_COMPARE(presented.size(), 2);
        const FramePresentation earlier = reportOf(presented, 0);
        const FramePresentation target = reportOf(presented, 1);

        QCOMPARE(target.outputs, quint32(outputs));
        QCOMPARE(target.output != 0, outputs == 1 || targetOutput >= 0);
        if (earlierOutput >= 0 && targetOutput >= 0)
            QCOMPARE(target.output == earlier.output, targetOutput == earlierOutput);
        QLoggingCategory::setFilterRules(QLatin1String(zask::outside::TimingRule));
        const auto logOff = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        PresentationCheck check;
        check.takeEarlierFrame(earlier);
        check.targetRequested(2, 3, 12490);
        // A report's line ends in its tick and how late it came, whatever they are.
        if (log.startsWith(QLatin1String("presentation of the target: ")))
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(u'^' + QRegularExpression::escape(log) +
                                                    QStringLiteral("; its tick [0-9]+, reported "
                                                                   "-?[0-9]+ us after it$")));
        else
            QTest::ignoreMessage(QtDebugMsg, qPrintable(log));
        const std::optional<quint32> onset = check.takeTargetReport(false, 2, &target);
        QCOMPARE(onset, taken ? std::optional<quint32>(12500) : std::nullopt);
    }

    // Once the request is handed to the reading thread, its report may come
    // and its record be freed before the request's number is returned. The
    // account's line comes in just that gap: there the window's thread
    // waits until the report has come and gone, as if it had lost the
    // processor, and the number it then returns is still the request's.
    void requestsNumberOutlivesItsRecord()
    {
        FakePresentationCompositor compositor(1, 1);
        FakeSystemClocks clocks;
        WaylandPresentation presentation(
            compositor.display(), [&compositor] { return compositor.surface(); }, clocks);
        QSignalSpy discarded(&presentation, &WaylandPresentation::discarded);
        QLoggingCategory::setFilterRules(QLatin1String(zask::outside::TimingRule));
        static struct
        {
            FakePresentationCompositor *compositor;
            QSignalSpy *discarded;
            bool inGap;
            bool reportGone;
        } gap;
        gap = {&compositor, &discarded, false, false};
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) {
                if (gap.inGap ||
                    message != QLatin1String(zask::outside::TargetFeedbackRequestedLine))
                    return;
                gap.inGap = true;
                gap.reportGone = gap.compositor->discard() && gap.discarded->wait(5000);
            });
        const auto restore = qScopeGuard([before] {
            qInstallMessageHandler(before);
            QLoggingCategory::setFilterRules(QString());
        });

        const quint64 request = presentation.request(Frame::Target);

        QVERIFY2(gap.inGap, "the account's line no longer comes after the handover");
        QVERIFY2(gap.reportGone, "the report did not come in the gap");
        QCOMPARE(request, 1u);
        QCOMPARE(discarded.at(0).at(1).toULongLong(), request);
    }
};

QTEST_GUILESS_MAIN(WaylandPresentationTest)
#include "tst_waylandpresentation.moc"
