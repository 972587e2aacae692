// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window exporting to a LibreOffice that stops answering mid-export: the
// export gives up within the answer timeout and says why, the results stay, an
// export while it is still stopped gives up too, and once the office answers
// again or is gone the next export works.

#include "CalcExportFixture.h"
#include "ModalBoxAnswerer.h"
#include "ProcessCensus.h"
#include "TrialWindowHarness.h"

#include "office/session/OfficeStartOptions.h"

#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using namespace zask::test;
using State = TrialWindowHarness::State;

namespace {

// Enough results that writing them takes the office about a second, so a
// stop sent a moment into the export lands while the export still waits on
// the office.
constexpr int resultCount = 2000;

void sendToAll(const std::vector<pid_t> &processes, int signal)
{
    for (pid_t id : processes)
        ::kill(id, signal);
}

} // namespace

class CalcExportHangTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void stoppedOfficeEndsTheExportAndTheNextOneWorks_data();
    void stoppedOfficeEndsTheExportAndTheNextOneWorks();

private:
    static void clickExport(TrialWindowHarness &harness)
    {
        QTest::mouseClick(&harness.child<QToolButton>("tbExport"), Qt::LeftButton);
    }

    CalcExportFixture m_fixture;
};

void CalcExportHangTest::initTestCase()
{
    m_fixture.setUp();
    m_fixture.startAutomation();
}

void CalcExportHangTest::cleanupTestCase()
{
    m_fixture.tearDown();
}

void CalcExportHangTest::stoppedOfficeEndsTheExportAndTheNextOneWorks_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("office continued") << false;
    QTest::newRow("office killed") << true;
}

void CalcExportHangTest::stoppedOfficeEndsTheExportAndTheNextOneWorks()
{
    QFETCH(bool, killed);

    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    for (int i = 0; i < resultCount; ++i)
        harness.enter(State::Result);
    const std::size_t results = harness.window.engine().results().size();
    QCOMPARE(results, std::size_t(resultCount));

    // The office running, and a first export through it.
    clickExport(harness);
    QCOMPARE(harness.messagePanel(), QStringLiteral("result table exported"));
    const std::vector<pid_t> office = m_fixture.profile().officeProcesses();
    QVERIFY(!office.empty());
    QTest::keyClick(&harness.window, Qt::Key_Space);
    harness.ticks.value += 5;
    harness.expireDelay();
    harness.ticks.value += 432;
    QTest::keyClick(&harness.window, Qt::Key_Space);
    // The reaction is taken once the server's stamp of the target is in.
    QTRY_COMPARE(harness.state(), State::Result);
    const QString panel = harness.messagePanel();
    const QString time = harness.timePanel();

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(700ms);
        sendToAll(office, SIGSTOP);
        stopped = true;
    });
    SeenBox seen;
    answerNextBox(seen);
    QElapsedTimer exportTime;
    exportTime.start();
    clickExport(harness);
    const auto waited = std::chrono::milliseconds(exportTime.elapsed());
    stopper.join();
    qInfo("the export gave up after %lld ms", static_cast<long long>(waited.count()));

    QVERIFY2(stopped, "the export ended before the office was stopped");
    QVERIFY(seen.shown);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.text, QStringLiteral("LibreOffice did not answer for 20 seconds, so the export "
                                       "stopped waiting for it."));
    // The stop came 0.7 s in; the call it caught gives up one timeout after
    // it began. The rest is slack for a loaded machine.
    QVERIFY(waited < zask::OfficeStartOptions::standardAnswerTimeout + 5s);
    QCOMPARE(harness.messagePanel(), panel);
    QCOMPARE(harness.timePanel(), time);
    QCOMPARE(harness.window.engine().results().size(), results + 1);
    QCOMPARE(harness.state(), State::Result);

    QTest::keyClick(&harness.window, Qt::Key_Space);
    QCOMPARE(harness.state(), State::Waiting);
    harness.ticks.value += 5;
    harness.expireDelay();
    harness.ticks.value += 250;
    QTest::keyClick(&harness.window, Qt::Key_Space);
    QTRY_COMPARE(harness.timePanel(), QStringLiteral("0.250 sec"));

    if (killed) {
        QVERIFY(m_fixture.profile().endOfficeProcesses());
        QTRY_VERIFY_WITH_TIMEOUT(ProcessCensus::zombieChildren().empty(), 5000);
    } else {
        // Still stopped, the office is reached anew and still gives no
        // answer; no second office is started for it.
        SeenBox again;
        answerNextBox(again);
        exportTime.restart();
        clickExport(harness);
        const auto waitedAgain = std::chrono::milliseconds(exportTime.elapsed());
        qInfo("the next export gave up after %lld ms", static_cast<long long>(waitedAgain.count()));
        QVERIFY(again.shown);
        QCOMPARE(again.text, seen.text);
        QVERIFY(waitedAgain < zask::OfficeStartOptions::standardAnswerTimeout + 5s);
        QCOMPARE(m_fixture.profile().officeProcesses(), office);
        sendToAll(office, SIGCONT);
    }
    clickExport(harness);
    QCOMPARE(harness.messagePanel(), QStringLiteral("result table exported"));
}

QTEST_MAIN(CalcExportHangTest)
#include "tst_calcexporthang.moc"
