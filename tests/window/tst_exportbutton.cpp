// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModalBoxAnswerer.h"
#include "RecordingServer.h"
#include "TrialWindowHarness.h"

#include "automation/AutomationThread.h"
#include "automation/ClassRegistry.h"
#include "automation/Types.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace zask;
using namespace zask::test;
using zask::automation::ClassRegistry;
using zask::test::RecordingServer;
using zask::test::ServerFault;
using State = TrialWindowHarness::State;

// Clicks the export button in a real window and reads back what a recording server received. The
// class registry's directory decides whether the server is found at all, so each test sets it
// first, then plays trials up to the wanted state and exports. That directory and the server's
// record both outlast a single test, which is why the record is reset before each one and the
// directory set once more at the end.
class ExportButtonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_automation.initialized()); }
    // Runs before each data row as well. The checks for exactly one workbook count on starting
    // from an empty record.
    void init() { RecordingServer::instance().reset(); }
    void cleanupTestCase() { ClassRegistry::useDirectoryForTests({}); }

    void exportWritesTheResultsAndSaysSo()
    {
        ClassRegistry::useDirectoryForTests(RECORDING_REGISTRY);
        TrialWindowHarness harness;
        QVERIFY(harness.showAndWait());
        harness.enter(State::Result);
        harness.enter(State::Waiting);
        // The second trial is already waiting, so this press is a false start and does not arm
        // anything.
        QTest::keyClick(&harness.window, Qt::Key_Space);
        // enter() begins with a key press whatever the state. Here it lands in the running delay
        // as one more early press, and then the delay expires and the target comes up.
        harness.enter(State::TargetUp);
        QTest::keyClick(&harness.window, Qt::Key_Space);
        const std::size_t results = harness.window.engine().results().size();

        clickExport(harness);

        QCOMPARE(harness.messagePanel(), QStringLiteral("result table exported"));
        const auto &workbooks = RecordingServer::instance().workbooks();
        QCOMPARE(workbooks.size(), std::size_t(1));
        QCOMPARE(workbooks[0].values.at({1, 1}), std::string("BSTR:Orvelan"));
        // Results start in row 4, one row each: the first trial's 321 ms stand in column 1 there.
        // Its column 2 must have no cell at all, while the second trial, in row 5, carries the
        // word for a false start in that column.
        QCOMPARE(workbooks[0].values.at({4, 1}), std::string("I4:321"));
        QCOMPARE(workbooks[0].values.count({4, 2}), std::size_t(0));
        QCOMPARE(workbooks[0].values.at({5, 2}), std::string("BSTR:earlier"));
        // Exporting only reads the results; the table and the shown state must be the same
        // afterwards.
        QCOMPARE(harness.window.engine().results().size(), results);
        QCOMPARE(harness.state(), State::Result);
    }

    void exportDuringTheDelayLeavesTheTrialRunning()
    {
        ClassRegistry::useDirectoryForTests(RECORDING_REGISTRY);
        TrialWindowHarness harness;
        QVERIFY(harness.showAndWait());
        harness.enter(State::Result);
        QTest::keyClick(&harness.window, Qt::Key_Space);
        QCOMPARE(harness.state(), State::Waiting);
        // Kept to compare after the export: a delay drawn anew would most likely show up as
        // another interval.
        const int delay = harness.timer().interval();

        clickExport(harness);

        QCOMPARE(RecordingServer::instance().workbooks().size(), std::size_t(1));
        QCOMPARE(RecordingServer::instance().workbooks()[0].values.at({4, 1}),
                 std::string("I4:321"));
        QCOMPARE(harness.messagePanel(), QStringLiteral("result table exported"));
        // The delay armed before the export runs on: not stopped, not drawn
        // anew, and the export was no trigger, so no false start.
        QCOMPARE(harness.state(), State::Waiting);
        QCOMPARE(harness.timer().interval(), delay);
        QCOMPARE(harness.beeper.beeps, 0);

        // The fake ticks do not move with the timer, so the test moves them on by the full delay
        // before expiring it by hand.
        harness.ticks.value += std::uint32_t(delay);
        harness.expireDelay();
        QCOMPARE(harness.state(), State::TargetUp);
        QCOMPARE(harness.messagePanel(), QStringLiteral("Zask!"));
        harness.ticks.value += 287;
        QTest::keyClick(&harness.window, Qt::Key_Space);
        QCOMPARE(harness.state(), State::Result);
        QCOMPARE(harness.window.engine().results().size(), std::size_t(2));
        // 287 ms after the target came up, and without a minus: the click on the export button was
        // not taken for an early press.
        QCOMPARE(harness.timePanel(), QStringLiteral("0.287 sec"));
    }

    void failedExportShowsTheErrorBoxAndKeepsThePanel_data()
    {
        QTest::addColumn<bool>("serverRegistered");
        QTest::addColumn<QString>("shown");

        QTest::newRow("no spreadsheet server") << false << "Class not registered.";
        QTest::newRow("the server raises an exception") << true << "The sheet is protected.";
    }

    void failedExportShowsTheErrorBoxAndKeepsThePanel()
    {
        QFETCH(bool, serverRegistered);
        QFETCH(QString, shown);

        QTemporaryDir emptyRegistry;
        // An empty directory holds no registered class, so the export fails before it reaches the
        // server. The temporary directory is declared ahead of the harness and so outlives it.
        ClassRegistry::useDirectoryForTests(serverRegistered ? std::string(RECORDING_REGISTRY)
                                                             : emptyRegistry.path().toStdString());
        ServerFault fault;
        fault.kind = ServerFault::Kind::ServerException;
        fault.status = automation::DISP_E_EXCEPTION;
        // Given without a full stop; the box adds one, as the expected text in the table shows.
        fault.description = "The sheet is protected";
        // Set for both rows, but it has no say in the row without a server, where the expected
        // text is that of the failed class lookup.
        RecordingServer::instance().failRequest(1, fault);

        TrialWindowHarness harness;
        QVERIFY(harness.showAndWait());
        harness.enter(State::Result);
        const QString panel = harness.messagePanel();

        SeenBox seen;
        // Has to come before the click, since the box is shown and answered while the click is
        // still being handled.
        answerNextBox(seen);
        clickExport(harness);

        QVERIFY(seen.shown);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.text, shown);
        // A failed export must leave the panel's earlier text alone, neither claiming success nor
        // clearing it.
        QCOMPARE(harness.messagePanel(), panel);
        // The window goes on as before.
        QTest::keyClick(&harness.window, Qt::Key_Space);
        QCOMPARE(harness.state(), State::Waiting);
    }

private:
    static void clickExport(TrialWindowHarness &harness)
    {
        QTest::mouseClick(&harness.child<QToolButton>("tbExport"), Qt::LeftButton);
    }

    // A member, so that it exists before the first test and stays until the test object goes. When
    // initTestCase finds it not initialized, Qt Test skips the tests.
    AutomationThread m_automation;
};

QTEST_MAIN(ExportButtonTest)
#include "tst_exportbutton.moc"
