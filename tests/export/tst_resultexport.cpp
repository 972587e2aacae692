// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FakeTrialSurroundings.h"
#include "RecordingServer.h"

#include "export/ExportErrors.h"
#include "export/ResultExport.h"

#include "automation/Automation.h"
#include "automation/ClassRegistry.h"
#include "engine/TrialEngine.h"

#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace zask;
using namespace zask::automation;
using zask::test::RecordingServer;
using zask::test::ServerFault;

Q_DECLARE_METATYPE(zask::ResultList)
Q_DECLARE_METATYPE(zask::test::ServerFault)

namespace {

using Log = QStringList;

ReactionResult clean(qint32 ms)
{
    return ReactionResult::measured(ms, false);
}

ReactionResult falseStart(qint32 ms)
{
    return ReactionResult::measured(ms, true);
}

Log toLog(const std::vector<std::string> &lines)
{
    Log log;
    for (const std::string &line : lines)
        log << QString::fromStdString(line);
    return log;
}

// Everything up to the heading's bold font: the same for every export.
const Log upToHeading = {
    "create Application#1",
    "Application#1 AddRef 2",
    "Application#1 GetIDsOfNames Visible",
    "Application#1 Invoke Visible PROPERTYPUT args(BOOL:-1) named(PROPERTYPUT) no-result",
    "Application#1 GetIDsOfNames Workbooks",
    "Application#1 Invoke Workbooks METHOD|PROPERTYGET args() result",
    "create Workbooks#2",
    "Workbooks#2 GetIDsOfNames Add",
    "Workbooks#2 Invoke Add METHOD|PROPERTYGET args() result",
    "create Workbook#3",
    "Workbook#3 GetIDsOfNames ActiveSheet",
    "Workbook#3 Invoke ActiveSheet METHOD|PROPERTYGET args() result",
    "create Worksheet#4",
    // title
    "Worksheet#4 GetIDsOfNames Cells",
    "Worksheet#4 Invoke Cells PROPERTYGET args(I4:1, I4:1) result",
    "create Range#5",
    "Range#5 GetIDsOfNames Value",
    "Range#5 Invoke Value PROPERTYPUT args(BSTR:\"Orvelan\") named(PROPERTYPUT) no-result",
    "Range#5 Release 0",
    "Worksheet#4 GetIDsOfNames Cells",
    "Worksheet#4 Invoke Cells PROPERTYGET args(I4:1, I4:1) result",
    "create Range#6",
    "Range#6 GetIDsOfNames Font",
    "Range#6 Invoke Font METHOD|PROPERTYGET args() result",
    "create Font#7",
    "Font#7 GetIDsOfNames Bold",
    "Font#7 Invoke Bold PROPERTYPUT args(BOOL:-1) named(PROPERTYPUT) no-result",
    // heading
    "Range#6 Release 0",
    "Worksheet#4 GetIDsOfNames Cells",
    "Worksheet#4 Invoke Cells PROPERTYGET args(I4:1, I4:3) result",
    "create Range#8",
    "Range#8 GetIDsOfNames Value",
    "Range#8 Invoke Value PROPERTYPUT args(BSTR:\"reaction time\") named(PROPERTYPUT) no-result",
    "Range#8 Release 0",
    "Worksheet#4 GetIDsOfNames Cells",
    "Worksheet#4 Invoke Cells PROPERTYGET args(I4:1, I4:3) result",
    "create Range#9",
    "Font#7 Release 0",
    "Range#9 GetIDsOfNames Font",
    "Range#9 Invoke Font METHOD|PROPERTYGET args() result",
    "create Font#10",
    "Font#10 GetIDsOfNames Bold",
    "Font#10 Invoke Bold PROPERTYPUT args(BOOL:-1) named(PROPERTYPUT) no-result",
};

// How the member calls of an export of one false start follow each other:
// each is a name lookup (even index) and then the call (odd index).
struct PlannedCall
{
    const char *member;
    bool resultUsed;
};
const PlannedCall oneFalseStartCalls[] = {
    {"Visible", false}, {"Workbooks", true}, {"Add", true},    {"ActiveSheet", true},
    {"Cells", true},    {"Value", false},    {"Cells", true},  {"Font", true},
    {"Bold", false},    {"Cells", true},     {"Value", false}, {"Cells", true},
    {"Font", true},     {"Bold", false},     {"Cells", true},  {"Value", false},
    {"Cells", true},    {"Value", false},
};

} // namespace

class ResultExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void export_makesExactlyTheseRequests_data();
    void export_makesExactlyTheseRequests();
    void export_makesTwoRequestsPerMemberCall_data();
    void export_makesTwoRequestsPerMemberCall();
    void export_writesTheTableIntoAVisibleWorkbook();
    void exportingTwice_makesTwoApplicationsAndKeepsTheResults();
    void exportDuringATrial_leavesTheTrialRunning();
    void fault_stopsTheExportAndReleasesEverything_data();
    void fault_stopsTheExportAndReleasesEverything();
    void serverException_carriesTheServersDetails_data();
    void serverException_carriesTheServersDetails();
    void creationFailure_showsTheSystemText();
    void noServerRegistered_showsClassNotRegistered();
    void threadOutsideAutomation_showsWhy();

private:
    void exportExpectingFailure(const ResultList &results, const QString &text);
    void verifyEverythingReleased();
};

void ResultExportTest::initTestCase()
{
    QCOMPARE(CoInitialize(nullptr), S_OK);
}

void ResultExportTest::cleanupTestCase()
{
    CoUninitialize();
}

void ResultExportTest::init()
{
    ClassRegistry::useDirectoryForTests(RECORDING_REGISTRY);
    RecordingServer::instance().reset();
}

void ResultExportTest::cleanup()
{
    verifyEverythingReleased();
}

void ResultExportTest::verifyEverythingReleased()
{
    QCOMPARE(DispatchObject::liveObjectCount(), 0);
    QCOMPARE(liveStringCount(), 0);
}

void ResultExportTest::exportExpectingFailure(const ResultList &results, const QString &text)
{
    try {
        exportResults(results);
        QFAIL("the export succeeded");
    } catch (const ExportError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }
}

void ResultExportTest::export_makesExactlyTheseRequests_data()
{
    QTest::addColumn<ResultList>("results");
    QTest::addColumn<Log>("expected");

    QTest::newRow("no results") << ResultList{}
                                << upToHeading +
                                       Log{
                                           "Worksheet#4 Release 0",   "Workbook#3 Release 0",
                                           "Application#1 Release 1", "Workbooks#2 Release 0",
                                           "Range#9 Release 0",       "Font#10 Release 0",
                                           "Application#1 Release 0",
                                       };

    QTest::newRow("false starts")
        << ResultList{clean(250), falseStart(234), falseStart(0)}
        << upToHeading +
               Log{
                   "Range#9 Release 0",
                   "Worksheet#4 GetIDsOfNames Cells",
                   "Worksheet#4 Invoke Cells PROPERTYGET args(I4:1, I4:4) result",
                   "create Range#11",
                   "Range#11 GetIDsOfNames Value",
                   "Range#11 Invoke Value PROPERTYPUT args(I4:250) named(PROPERTYPUT) no-result",
                   "Range#11 Release 0",
                   "Worksheet#4 GetIDsOfNames Cells",
                   "Worksheet#4 Invoke Cells PROPERTYGET args(I4:1, I4:5) result",
                   "create Range#12",
                   "Range#12 GetIDsOfNames Value",
                   "Range#12 Invoke Value PROPERTYPUT args(I4:234) named(PROPERTYPUT) no-result",
                   "Range#12 Release 0",
                   "Worksheet#4 GetIDsOfNames Cells",
                   "Worksheet#4 Invoke Cells PROPERTYGET args(I4:2, I4:5) result",
                   "create Range#13",
                   "Range#13 GetIDsOfNames Value",
                   "Range#13 Invoke Value PROPERTYPUT args(BSTR:\"earlier\") named(PROPERTYPUT) "
                   "no-result",
                   "Range#13 Release 0",
                   "Worksheet#4 GetIDsOfNames Cells",
                   "Worksheet#4 Invoke Cells PROPERTYGET args(I4:1, I4:6) result",
                   "create Range#14",
                   "Range#14 GetIDsOfNames Value",
                   "Range#14 Invoke Value PROPERTYPUT args(I4:0) named(PROPERTYPUT) no-result",
                   "Range#14 Release 0",
                   "Worksheet#4 GetIDsOfNames Cells",
                   "Worksheet#4 Invoke Cells PROPERTYGET args(I4:2, I4:6) result",
                   "create Range#15",
                   "Range#15 GetIDsOfNames Value",
                   "Range#15 Invoke Value PROPERTYPUT args(BSTR:\"earlier\") named(PROPERTYPUT) "
                   "no-result",
                   "Worksheet#4 Release 0",
                   "Workbook#3 Release 0",
                   "Application#1 Release 1",
                   "Workbooks#2 Release 0",
                   "Range#15 Release 0",
                   "Font#10 Release 0",
                   "Application#1 Release 0",
               };
}

void ResultExportTest::export_makesExactlyTheseRequests()
{
    QFETCH(ResultList, results);
    QFETCH(Log, expected);

    exportResults(results);

    const Log actual = toLog(RecordingServer::instance().log());
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

void ResultExportTest::export_makesTwoRequestsPerMemberCall_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("f");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one clean") << 1 << 0;
    QTest::newRow("one false start") << 1 << 1;
    QTest::newRow("seven with three false starts") << 7 << 3;
    QTest::newRow("all false starts") << 12 << 12;
}

void ResultExportTest::export_makesTwoRequestsPerMemberCall()
{
    QFETCH(int, n);
    QFETCH(int, f);
    ResultList results;
    for (int i = 0; i < n; ++i)
        results.push_back(i < f ? falseStart(100 + i) : clean(200 + i));

    exportResults(results);

    const RecordingServer &server = RecordingServer::instance();
    QCOMPARE(server.invokeCount(), 14 + 2 * n + 2 * f);
    const Log requests = toLog(server.requests());
    QCOMPARE(requests.size(), 2 * server.invokeCount());
    for (qsizetype i = 0; i < requests.size(); i += 2) {
        // "<object> GetIDsOfNames <member>" then "<object> Invoke <member> ..."
        const QStringList lookup = requests[i].split(' ');
        const QStringList call = requests[i + 1].split(' ');
        QCOMPARE(lookup.value(1), QStringLiteral("GetIDsOfNames"));
        QCOMPARE(call.value(1), QStringLiteral("Invoke"));
        QCOMPARE(call.value(0), lookup.value(0));
        QCOMPARE(call.value(2), lookup.value(2));
    }
}

void ResultExportTest::export_writesTheTableIntoAVisibleWorkbook()
{
    exportResults({falseStart(234), clean(0), falseStart(0), clean(1500)});

    const RecordingServer &server = RecordingServer::instance();
    QCOMPARE(server.workbooks().size(), std::size_t(1));
    const test::RecordedWorkbook &workbook = server.workbooks().front();
    const std::map<std::pair<int, int>, std::string> values = {
        {{1, 1}, "BSTR:Orvelan"}, {{3, 1}, "BSTR:reaction time"},
        {{4, 1}, "I4:234"},       {{4, 2}, "BSTR:earlier"},
        {{5, 1}, "I4:0"},         {{6, 1}, "I4:0"},
        {{6, 2}, "BSTR:earlier"}, {{7, 1}, "I4:1500"},
    };
    QVERIFY(workbook.values == values);
    const std::set<std::pair<int, int>> bold = {{1, 1}, {3, 1}};
    QVERIFY(workbook.bold == bold);
    QCOMPARE(server.visibleApplications(), std::set<int>{workbook.application});
}

void ResultExportTest::exportingTwice_makesTwoApplicationsAndKeepsTheResults()
{
    const ResultList results = {falseStart(234), clean(321)};
    const ResultList before = results;

    exportResults(results);
    verifyEverythingReleased();
    exportResults(results);

    const RecordingServer &server = RecordingServer::instance();
    QCOMPARE(server.workbooks().size(), std::size_t(2));
    QVERIFY(server.workbooks()[0].application != server.workbooks()[1].application);
    QCOMPARE(server.visibleApplications().size(), std::size_t(2));
    QVERIFY(server.workbooks()[0].values == server.workbooks()[1].values);
    QVERIFY(results == before);
}

void ResultExportTest::exportDuringATrial_leavesTheTrialRunning()
{
    test::EventLog viewCalls;
    test::FakeTrialView view(viewCalls);
    test::FakeTickCounter clock;
    test::FakeRandomSource random;
    test::FakeBeeper beeper;
    TrialEngine engine(view, clock, random, beeper);
    engine.Create();
    engine.Shoot();
    QCOMPARE(engine.state(), TrialEngine::State::Waiting);
    viewCalls.take();

    exportResults(engine.results());

    QCOMPARE(engine.state(), TrialEngine::State::Waiting);
    QCOMPARE(viewCalls.take(), QStringList());
}

void ResultExportTest::fault_stopsTheExportAndReleasesEverything_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<ServerFault>("fault");
    QTest::addColumn<QString>("text");

    ServerFault failing;
    failing.kind = ServerFault::Kind::FailingStatus;
    failing.status = E_FAIL;
    ServerFault failingWithoutText = failing;
    failingWithoutText.status = static_cast<HRESULT>(0x80041234);
    ServerFault unknownName;
    unknownName.kind = ServerFault::Kind::UnknownName;
    ServerFault exception;
    exception.kind = ServerFault::Kind::ServerException;
    exception.status = static_cast<HRESULT>(0x800A03EC);
    exception.description = "The sheet is protected. \r\n";
    exception.source = "Recording Calc";
    ServerFault text;
    text.kind = ServerFault::Kind::TextInsteadOfObject;
    ServerFault null;
    null.kind = ServerFault::Kind::NullObject;

    int request = 0;
    for (const PlannedCall &call : oneFalseStartCalls) {
        const QString member = QString::fromLatin1(call.member);
        const QByteArray lookup = QByteArray::number(request) + " lookup " + call.member;
        const QByteArray invoke = QByteArray::number(request + 1) + " call " + call.member;

        QTest::newRow(lookup + " failing") << request << failing << "Unspecified error";
        QTest::newRow(lookup + " failing without text")
            << request << failingWithoutText << "Automation error 80041234";
        QTest::newRow(lookup + " unknown name")
            << request << unknownName
            << "Method '" + member + "' is not supported by the automation object";

        ++request;
        QTest::newRow(invoke + " failing") << request << failing << "Unspecified error";
        QTest::newRow(invoke + " failing without text")
            << request << failingWithoutText << "Automation error 80041234";
        QTest::newRow(invoke + " exception") << request << exception << "The sheet is protected";
        if (call.resultUsed) {
            const QString notObject =
                "The value returned by '" + member + "' does not refer to an automation object";
            QTest::newRow(invoke + " text instead of object") << request << text << notObject;
            QTest::newRow(invoke + " null object") << request << null << notObject;
        }
        ++request;
    }
}

void ResultExportTest::fault_stopsTheExportAndReleasesEverything()
{
    QFETCH(int, request);
    QFETCH(ServerFault, fault);
    QFETCH(QString, text);
    const ResultList results = {falseStart(234)};
    RecordingServer &server = RecordingServer::instance();
    server.failRequest(request, fault);

    exportExpectingFailure(results, text);

    // Nothing after the failing request, no retry.
    QCOMPARE(server.requests().size(), std::size_t(request + 1));
    verifyEverythingReleased();

    server.reset();
    exportResults(results);
}

void ResultExportTest::serverException_carriesTheServersDetails_data()
{
    QTest::addColumn<ServerFault>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<HRESULT>("code");

    ServerFault base;
    base.kind = ServerFault::Kind::ServerException;
    base.status = static_cast<HRESULT>(0x800A03EC);
    base.source = "Recording Calc";
    base.helpFile = "/usr/share/help/calc.xhp";
    base.helpContext = 4711;

    ServerFault described = base;
    described.description = "Cannot write the cell. .\t\r\n";
    QTest::newRow("description trimmed") << described << "Cannot write the cell" << base.status;

    ServerFault keepsInnerStops = base;
    keepsInnerStops.description = "Row 1.5 is not a row.";
    QTest::newRow("inner full stops kept")
        << keepsInnerStops << "Row 1.5 is not a row" << base.status;

    ServerFault nothingLeft = base;
    nothingLeft.description = " . \r\n";
    nothingLeft.status = DISP_E_TYPEMISMATCH;
    QTest::newRow("nothing left falls back to the system text")
        << nothingLeft << "Type mismatch" << DISP_E_TYPEMISMATCH;

    ServerFault noText = base;
    QTest::newRow("neither has a text") << noText << "Automation error 800A03EC" << base.status;

    ServerFault ownCode = base;
    ownCode.status = 0;
    ownCode.wCode = 1001;
    ownCode.description = "Busy";
    QTest::newRow("server's own code") << ownCode << "Busy" << static_cast<HRESULT>(0x800405E9);

    ServerFault deferred = described;
    deferred.deferredFillIn = true;
    QTest::newRow("filled in later") << deferred << "Cannot write the cell" << base.status;

    ServerFault utf8 = base;
    utf8.description = "Zelle gesch\xC3\xBCtzt.";
    QTest::newRow("non-ascii description")
        << utf8 << QString::fromUtf8("Zelle gesch\xC3\xBCtzt") << base.status;
}

void ResultExportTest::serverException_carriesTheServersDetails()
{
    QFETCH(ServerFault, fault);
    QFETCH(QString, text);
    QFETCH(HRESULT, code);
    RecordingServer::instance().failRequest(3, fault); // the Workbooks call

    try {
        exportResults({});
        QFAIL("the export succeeded");
    } catch (const ServerExceptionError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), text);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.description(), fault.description);
        QCOMPARE(error.source(), fault.source);
        QCOMPARE(error.helpFile(), fault.helpFile);
        QCOMPARE(error.helpContext(), fault.helpContext);
    }
}

void ResultExportTest::creationFailure_showsTheSystemText()
{
    RecordingServer::instance().failCreation(E_OUTOFMEMORY);
    exportExpectingFailure({clean(100)},
                           "Not enough memory resources are available to complete this operation");
    QVERIFY(RecordingServer::instance().log().empty());
}

void ResultExportTest::noServerRegistered_showsClassNotRegistered()
{
    QTemporaryDir emptyRegistry;
    QVERIFY(emptyRegistry.isValid());
    ClassRegistry::useDirectoryForTests(emptyRegistry.path().toStdString());
    try {
        exportResults({clean(100)});
        QFAIL("the export succeeded");
    } catch (const AutomationStatusError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Class not registered"));
        QCOMPARE(error.status(), REGDB_E_CLASSNOTREG);
    }

    // The program's own registry, beside the test executable, has no server.
    ClassRegistry::useDirectoryForTests({});
    exportExpectingFailure({}, "Class not registered");
}

void ResultExportTest::threadOutsideAutomation_showsWhy()
{
    std::string text;
    std::thread thread([&] {
        try {
            exportResults({});
        } catch (const ExportError &error) {
            text = error.what();
        }
    });
    thread.join();
    QCOMPARE(QString::fromStdString(text),
             QStringLiteral("Automation has not been initialised for this thread"));
}

QTEST_GUILESS_MAIN(ResultExportTest)
#include "tst_resultexport.moc"
