// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// What exports leave behind in the program: nothing once each has ended, and
// no uncollected office process once the office has ended.

#include "CalcExportFixture.h"
#include "ProcessCensus.h"

#include <QTest>

#include <chrono>

using namespace std::chrono_literals;
using namespace zask::test;
using zask::ReactionResult;

class CalcExportResourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void exportsInARowKeepThreadsAndDescriptors();
    void theEndedOfficeIsCollected();

private:
    void exportSucceeds() { CalcExportFixture::exportSucceeds(m_results); }

    CalcExportFixture m_fixture;
    const zask::ResultList m_results{ReactionResult::measured(234, false),
                                     ReactionResult::measured(512, true)};
};

void CalcExportResourcesTest::initTestCase()
{
    m_fixture.setUp();
    m_fixture.startAutomation();
}

void CalcExportResourcesTest::cleanupTestCase()
{
    m_fixture.tearDown();
}

void CalcExportResourcesTest::exportsInARowKeepThreadsAndDescriptors()
{
    // The bridge's pool keeps an idle thread for incoming calls for two
    // seconds after its last one.
    constexpr auto idlePoolThread = 3s;
    exportSucceeds();
    if (QTest::currentTestFailed())
        return;
    // The first export started the office, and with it what lasts as long
    // as the office does.
    const auto [threads, descriptors] = ProcessCensus::settledCounts(idlePoolThread, 15s);
    qInfo("after the first export: %d threads (%s), %d descriptors", threads,
          qPrintable(ProcessCensus::threadNames().join(", ")), descriptors);

    for (int i = 2; i <= 20; ++i) {
        exportSucceeds();
        if (QTest::currentTestFailed())
            return;
        // An export left running would hold two threads and a descriptor of
        // its own; the pool's idle thread may still be there.
        QTRY_VERIFY2_WITH_TIMEOUT(ProcessCensus::descriptorCount() == descriptors &&
                                      ProcessCensus::threadCount() <= threads + 1,
                                  qPrintable(QStringLiteral("after export %1: %2 threads (%3), "
                                                            "%4 descriptors")
                                                 .arg(i)
                                                 .arg(ProcessCensus::threadCount())
                                                 .arg(ProcessCensus::threadNames().join(", "))
                                                 .arg(ProcessCensus::descriptorCount())),
                                  10000);
    }
    const auto [threadsAfter, descriptorsAfter] = ProcessCensus::settledCounts(idlePoolThread, 15s);
    qInfo("after the 20th export: %d threads (%s), %d descriptors", threadsAfter,
          qPrintable(ProcessCensus::threadNames().join(", ")), descriptorsAfter);
    QCOMPARE(threadsAfter, threads);
    QCOMPARE(descriptorsAfter, descriptors);
}

void CalcExportResourcesTest::theEndedOfficeIsCollected()
{
    if (m_fixture.profile().officeProcesses().empty())
        exportSucceeds();
    QVERIFY(!m_fixture.profile().officeProcesses().empty());
    QVERIFY(m_fixture.profile().endOfficeProcesses());
    // Collected as it ends, not at some later export.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessCensus::zombieChildren().empty(), 5000);
}

QTEST_GUILESS_MAIN(CalcExportResourcesTest)
#include "tst_calcexportresources.moc"
