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

// Exports results to a recording server and checks what the export asks for, how it reports
// failures and whether it lets go of what it held. The server's recording is the meeting point: a
// test exports and compares the log with one built cell by cell, or makes one numbered request
// fail and checks the error text and the requests made so far. The registry directory and the
// recording are set afresh before each test row, and the counts of live objects and strings are
// checked after it. Automation is initialised once, on the main thread; the last test exports from
// a thread without it.
Q_DECLARE_METATYPE(zask::ResultList)
Q_DECLARE_METATYPE(zask::test::ServerFault)

namespace {

using Log = QStringList;

ReactionResult clean(qint32 ms)
{
    return ReactionResult::measured(ms, false);
}

// The second argument marks the false start: the export then writes "earlier" in column 2 beside
// the time, while a result from clean() fills column 1 only.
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

// The request log an export is expected to make, written a cell at a time.
// The recording server numbers its objects in the order they are created,
// so each cell takes the next numbers and a new cell renumbers the ones
// after it by itself.
class ExpectedLog
{
public:
    // The application made visible, its new workbook and that one's sheet.
    ExpectedLog()
        : m_lines{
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
          },
          m_created(4)
    {
    }

    // The request log shows a string argument in quotes, unlike the cell values kept per workbook,
    // which a later test reads without them.
    ExpectedLog &text(int row, int column, const char *text)
    {
        return value(row, column, QStringLiteral("BSTR:\"%1\"").arg(QLatin1String(text)));
    }
    ExpectedLog &number(int row, int column, int value)
    {
        // The parameter hides the member function of the same name, hence this->.
        return this->value(row, column, QStringLiteral("I4:%1").arg(value));
    }
    // The cell fetched once more for its font, which is made bold.
    ExpectedLog &bold(int row, int column)
    {
        // The cell is fetched anew even right after its text was written. For the title, text(1,
        // 1) takes Range#5, then bold(1, 1) takes Range#6 and Font#7.
        fetchCell(row, column);
        // The earlier font goes only once the new range is there; the first bold cell has no
        // earlier font to release.
        if (!m_font.isEmpty())
            m_lines << m_font + " Release 0";
        m_lines << m_range + " GetIDsOfNames Font"
                << m_range + " Invoke Font METHOD|PROPERTYGET args() result";
        m_font = create("Font");
        put(m_font, "Bold", QStringLiteral("BOOL:-1"));
        return *this;
    }

    // With the references the export kept released at its end.
    Log end() const
    {
        // Application#1 falls to 1 first, because a second reference was taken at the start, and
        // to 0 only after the last range and font are gone. Call this after at least one bold
        // cell: until then m_range and m_font are empty and their lines would name no object.
        return m_lines + Log{
                             "Worksheet#4 Release 0",   "Workbook#3 Release 0",
                             "Application#1 Release 1", "Workbooks#2 Release 0",
                             m_range + " Release 0",    m_font + " Release 0",
                             "Application#1 Release 0",
                         };
    }

private:
    ExpectedLog &value(int row, int column, const QString &argument)
    {
        fetchCell(row, column);
        put(m_range, "Value", argument);
        return *this;
    }
    // Sheet.Cells(row, column), after the range fetched before is released;
    // the log shows a call's arguments last first.
    void fetchCell(int row, int column)
    {
        if (!m_range.isEmpty())
            m_lines << m_range + " Release 0";
        // Cells(5, 2), for instance, is logged as args(I4:2, I4:5).
        m_lines << "Worksheet#4 GetIDsOfNames Cells"
                << QStringLiteral("Worksheet#4 Invoke Cells PROPERTYGET args(I4:%1, I4:%2) result")
                       .arg(column)
                       .arg(row);
        m_range = create("Range");
    }
    void put(const QString &object, const char *member, const QString &argument)
    {
        m_lines << object + " GetIDsOfNames " + member
                << object + " Invoke " + member + " PROPERTYPUT args(" + argument +
                       ") named(PROPERTYPUT) no-result";
    }
    QString create(const char *kind)
    {
        const QString object = QStringLiteral("%1#%2").arg(QLatin1String(kind)).arg(++m_created);
        m_lines << "create " + object;
        return object;
    }

    Log m_lines;
    // The number given out last. The constructor's four objects leave it at 4, and create() raises
    // it before use, so the first range is Range#5.
    int m_created;
    QString m_range;
    QString m_font;
};

// The title and the heading, in bold: the same for every export.
ExpectedLog headed()
{
    // Title in row 1, heading in row 3, row 2 left empty. This uses the numbers 5 to 10, so the
    // first result cell added to it becomes Range#11.
    ExpectedLog log;
    log.text(1, 1, "Orvelan").bold(1, 1).text(3, 1, "reaction time").bold(3, 1);
    return log;
}

// How the member calls of an export of one false start follow each other:
// each is a name lookup (even index) and then the call (odd index).
struct PlannedCall
{
    const char *member;
    // True where the export goes on with the object the call returns. Only these calls get the
    // fault rows in which the server answers with a text or a null object.
    bool resultUsed;
};
// The order has to match the export's own, since an entry's place gives its request numbers: entry
// i is looked up by request 2 * i and called by 2 * i + 1. ActiveSheet, entry 3, is requests 6 and
// 7. The 18 entries are 4 to reach the sheet, 5 for each of the two bold cells, 2 for the time and
// 2 for "earlier".
const PlannedCall oneFalseStartCalls[] = {
    {"Visible", false}, {"Workbooks", true}, {"Add", true},    {"ActiveSheet", true},
    {"Cells", true},    {"Value", false},    {"Cells", true},  {"Font", true},
    {"Bold", false},    {"Cells", true},     {"Value", false}, {"Cells", true},
    {"Font", true},     {"Bold", false},     {"Cells", true},  {"Value", false},
    {"Cells", true},    {"Value", false},
};

} // namespace

// QtTest runs each private slot as a test, taking its rows from the slot of the same name ending
// in _data. init() and cleanup() surround every row, not just every function.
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
    // Holds for the thread that runs the tests and is paired with the CoUninitialize() in
    // cleanupTestCase().
    QCOMPARE(CoInitialize(nullptr), S_OK);
}

void ResultExportTest::cleanupTestCase()
{
    CoUninitialize();
}

void ResultExportTest::init()
{
    // Set again for every row because one test points the registry elsewhere and leaves it so.
    ClassRegistry::useDirectoryForTests(RECORDING_REGISTRY);
    // Expected logs begin at Application#1 and faults are placed by request number from 0, so
    // nothing recorded by an earlier row may remain.
    RecordingServer::instance().reset();
}

void ResultExportTest::cleanup()
{
    verifyEverythingReleased();
}

// Also called in the middle of tests, to show that an export has released its objects and strings
// by the time it returns or throws, not merely by the end of the test.
void ResultExportTest::verifyEverythingReleased()
{
    QCOMPARE(DispatchObject::liveObjectCount(), 0);
    QCOMPARE(liveStringCount(), 0);
}

// Compares the whole message, not a part of it. Only ExportError and what derives from it is
// caught; another exception leaves the helper and fails the test.
void ResultExportTest::exportExpectingFailure(const ResultList &results, const QString &text)
{
    try {
        exportResults(results);
        // QFAIL records the failure and returns; it does not throw, so the handler below is not
        // entered.
        QFAIL("the export succeeded");
    } catch (const ExportError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }
}

void ResultExportTest::export_makesExactlyTheseRequests_data()
{
    QTest::addColumn<ResultList>("results");
    QTest::addColumn<Log>("expected");

    QTest::newRow("no results") << ResultList{} << headed().end();

    // Results fill the rows from 4 on in their given order. The last one shows that a time of 0 is
    // still written as a number and still gets its "earlier".
    QTest::newRow("false starts") << ResultList{clean(250), falseStart(234), falseStart(0)}
                                  << headed()
                                         .number(4, 1, 250)
                                         .number(5, 1, 234)
                                         .text(5, 2, "earlier")
                                         .number(6, 1, 0)
                                         .text(6, 2, "earlier")
                                         .end();
}

void ResultExportTest::export_makesExactlyTheseRequests()
{
    QFETCH(ResultList, results);
    QFETCH(Log, expected);

    exportResults(results);

    const Log actual = toLog(RecordingServer::instance().log());
    // Going line by line up to the shorter length makes a failure show the first line that
    // differs. The size check after the loop catches a log that merely stops early or runs on.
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
    // The first f results are false starts, so f must not exceed n. For n = 7 and f = 3 the times
    // are 100, 101, 102, then 203 to 206.
    for (int i = 0; i < n; ++i)
        results.push_back(i < f ? falseStart(100 + i) : clean(200 + i));

    exportResults(results);

    const RecordingServer &server = RecordingServer::instance();
    // 14 calls are made for any export: 4 to reach the sheet and 5 each for title and heading
    // (Cells, Value, Cells, Font, Bold). A result adds Cells and Value, a false start the same
    // again for its note. Seven results with three false starts give 14 + 14 + 6 = 34.
    QCOMPARE(server.invokeCount(), 14 + 2 * n + 2 * f);
    const Log requests = toLog(server.requests());
    // requests() holds just the lookups and calls, without the create, AddRef and Release lines of
    // log(). Twice the call count means that no name is looked up once and then reused.
    QCOMPARE(requests.size(), 2 * server.invokeCount());
    for (qsizetype i = 0; i < requests.size(); i += 2) {
        // "<object> GetIDsOfNames <member>" then "<object> Invoke <member> ..."
        const QStringList lookup = requests[i].split(' ');
        const QStringList call = requests[i + 1].split(' ');
        // value() gives an empty string for a missing word, so a line that is too short fails the
        // comparison instead of stopping on a bad index.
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
    // Keys are row and column. The maps are compared whole, so a cell too many fails as well: rows
    // 5 and 7 must have nothing in column 2. The two zero times differ only by the note in row 6.
    const std::map<std::pair<int, int>, std::string> values = {
        {{1, 1}, "BSTR:Orvelan"}, {{3, 1}, "BSTR:reaction time"},
        {{4, 1}, "I4:234"},       {{4, 2}, "BSTR:earlier"},
        {{5, 1}, "I4:0"},         {{6, 1}, "I4:0"},
        {{6, 2}, "BSTR:earlier"}, {{7, 1}, "I4:1500"},
    };
    QVERIFY(workbook.values == values);
    const std::set<std::pair<int, int>> bold = {{1, 1}, {3, 1}};
    QVERIFY(workbook.bold == bold);
    // The application left visible must be the very one that owns the workbook, and no other may
    // be visible.
    QCOMPARE(server.visibleApplications(), std::set<int>{workbook.application});
}

void ResultExportTest::exportingTwice_makesTwoApplicationsAndKeepsTheResults()
{
    const ResultList results = {falseStart(234), clean(321)};
    const ResultList before = results;

    exportResults(results);
    // The recording is not reset between the two exports, so both workbooks can be compared below,
    // yet the first export must already have released its objects here.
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
    // Drops the view calls made by Create() and Shoot(), so that the list taken after the export
    // can hold only calls made since.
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
    // A status without a system text, so the message falls back to the code in hexadecimal; E_FAIL
    // above has a text of its own.
    failingWithoutText.status = static_cast<HRESULT>(0x80041234);
    ServerFault unknownName;
    unknownName.kind = ServerFault::Kind::UnknownName;
    ServerFault exception;
    exception.kind = ServerFault::Kind::ServerException;
    exception.status = static_cast<HRESULT>(0x800A03EC);
    // The blank, full stop and line end at the tail are expected to be gone from the message.
    exception.description = "The sheet is protected. \r\n";
    exception.source = "Recording Calc";
    ServerFault text;
    text.kind = ServerFault::Kind::TextInsteadOfObject;
    ServerFault null;
    null.kind = ServerFault::Kind::NullObject;

    int request = 0;
    // Each entry takes two request numbers, one for the lookup rows and one for the call rows. The
    // number also keeps row names apart, as Cells alone occurs six times. With six rows per entry
    // and two more for each of the 11 that return an object, this makes 130 rows.
    for (const PlannedCall &call : oneFalseStartCalls) {
        const QString member = QString::fromLatin1(call.member);
        const QByteArray lookup = QByteArray::number(request) + " lookup " + call.member;
        const QByteArray invoke = QByteArray::number(request + 1) + " call " + call.member;

        QTest::newRow(lookup + " failing") << request << failing << "Unspecified error";
        QTest::newRow(lookup + " failing without text")
            << request << failingWithoutText << "Automation error 80041234";
        // Not knowing a name is an answer to a lookup only, just as a server exception is one to a
        // call only.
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
    // Counted from 0, which is why request + 1 requests are expected afterwards: the failing one
    // is recorded too.
    server.failRequest(request, fault);

    exportExpectingFailure(results, text);

    // Nothing after the failing request, no retry.
    QCOMPARE(server.requests().size(), std::size_t(request + 1));
    verifyEverythingReleased();

    // Takes the fault away as well, so the same export must now succeed. An exception here would
    // mean that the failure had left something behind.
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
    // Full stops, blanks, tabs and line ends are trimmed from the end in any mixture, not just one
    // of each.
    described.description = "Cannot write the cell. .\t\r\n";
    QTest::newRow("description trimmed") << described << "Cannot write the cell" << base.status;

    ServerFault keepsInnerStops = base;
    keepsInnerStops.description = "Row 1.5 is not a row.";
    QTest::newRow("inner full stops kept")
        << keepsInnerStops << "Row 1.5 is not a row" << base.status;

    ServerFault nothingLeft = base;
    // Trimming leaves nothing of this description, so the message comes from the status, which
    // therefore has to be one with a system text.
    nothingLeft.description = " . \r\n";
    nothingLeft.status = DISP_E_TYPEMISMATCH;
    QTest::newRow("nothing left falls back to the system text")
        << nothingLeft << "Type mismatch" << DISP_E_TYPEMISMATCH;

    ServerFault noText = base;
    QTest::newRow("neither has a text") << noText << "Automation error 800A03EC" << base.status;

    ServerFault ownCode = base;
    ownCode.status = 0;
    // With a status of 0 the code is made from wCode: 1001 is 0x3E9, and 0x80040200 + 0x3E9 =
    // 0x800405E9.
    ownCode.wCode = 1001;
    ownCode.description = "Busy";
    QTest::newRow("server's own code") << ownCode << "Busy" << static_cast<HRESULT>(0x800405E9);

    ServerFault deferred = described;
    // The server supplies the details only when its fill-in function is called. The expected
    // values equal those of the first row, so the export must call it before reading them.
    deferred.deferredFillIn = true;
    QTest::newRow("filled in later") << deferred << "Cannot write the cell" << base.status;

    ServerFault utf8 = base;
    // The bytes C3 BC are one UTF-8 letter, which must reach the message unharmed. The second
    // escape ends by itself before the t, which is not a hexadecimal digit.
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
        // No results are needed: the failing request comes before any cell is fetched.
        exportResults({});
        QFAIL("the export succeeded");
    } catch (const ServerExceptionError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), text);
        QCOMPARE(error.code(), code);
        // description() keeps the server's text as it was sent, with its trailing stops and line
        // ends; only what() is trimmed.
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
    // Not even a create line is logged, so the failure came before any object existed.
    QVERIFY(RecordingServer::instance().log().empty());
}

void ResultExportTest::noServerRegistered_showsClassNotRegistered()
{
    QTemporaryDir emptyRegistry;
    QVERIFY(emptyRegistry.isValid());
    // A valid but empty directory, so the class is looked for and not found.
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
        // Caught inside the thread, because an exception leaving a thread function ends the whole
        // program. Should nothing be thrown, the text stays empty and the comparison below fails.
        try {
            exportResults({});
        } catch (const ExportError &error) {
            text = error.what();
        }
    });
    // The text may be read only after the join, when the other thread has finished writing it.
    thread.join();
    QCOMPARE(QString::fromStdString(text),
             QStringLiteral("Automation has not been initialised for this thread"));
}

QTEST_GUILESS_MAIN(ResultExportTest)
#include "tst_resultexport.moc"
