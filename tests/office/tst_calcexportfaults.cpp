// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Faults between LibreOffice and the export: the office going away, the user
// closing the document; each gives a clear error, and the next export works.
// While the export holds its objects, the office is read and its document
// closed from a process of its own; the last case shows why.

#include "CalcExportFixture.h"
#include "CalcReadBack.h"
#include "DispatchCall.h"

#include "automation/Runtime.h"
#include "office/session/BrokenPipeSignal.h"
#include "office/session/LocalUnoContext.h"
#include "office/session/OfficeStartOptions.h"
#include "office/session/UnoText.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <QProcess>
#include <QTest>

#include <atomic>
#include <optional>

using namespace zask::automation;
using namespace zask::test;
using zask::ReactionResult;

namespace {

constexpr WORD getter = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

// An export stopped with the workbook's active sheet in hand.
struct OpenSheet
{
    DispatchReference application;
    DispatchReference workbooks;
    DispatchReference workbook;
    DispatchReference sheet;
    QString failure;
};

// What the office on the pipe holds, read by calc_readback in a process of its
// own: the number of its spreadsheet documents, or nothing when it could not
// be read. With "--close-documents" it then closes them, as the user would.
std::optional<int> spreadsheetsFromOutside(const std::string &pipe, const QStringList &options = {})
{
    QProcess readBack;
    readBack.start(QStringLiteral(ZASK_TEST_CALC_READBACK),
                   QStringList{QString::fromStdString(pipe)} + options);
    if (!readBack.waitForFinished(120000) || readBack.exitStatus() != QProcess::NormalExit ||
        readBack.exitCode() != 0) {
        qWarning("calc_readback failed: %s", readBack.readAllStandardError().constData());
        return std::nullopt;
    }
    int documents = 0;
    for (const QByteArray &line : readBack.readAllStandardOutput().split('\n'))
        documents += line.startsWith("document ");
    return documents;
}

// Learns when a bridge is gone, whoever ended it.
class BridgeEnd : public cppu::WeakImplHelper1<css::lang::XEventListener>
{
public:
    bool ended() const { return m_ended.load(); }
    void SAL_CALL disposing(const css::lang::EventObject &) override { m_ended = true; }

private:
    std::atomic<bool> m_ended{false};
};

} // namespace

class CalcExportFaultsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void twoExportsGiveTwoDocuments();
    void exportAfterTheOfficeWasKilledStartsItAgain();
    void officeKilledDuringTheExportIsALostConnection();
    void documentClosedBeforeTheWritesIsReported_data();
    void documentClosedBeforeTheWritesIsReported();
    void secondConnectionOfTheProcessIsClosedWhileTheExportHoldsItsObjects();

private:
    OpenSheet openSheet();
    void exportSucceeds() { CalcExportFixture::exportSucceeds(m_results); }

    CalcExportFixture m_fixture;
    const zask::ResultList m_results{ReactionResult::measured(234, false),
                                     ReactionResult::measured(234, true)};
};

// One profile for all cases, created by the first office start (the slow
// one); every case starts without an office and ends every office it started.
void CalcExportFaultsTest::initTestCase()
{
    m_fixture.setUp();
}

void CalcExportFaultsTest::cleanupTestCase()
{
    m_fixture.tearDown();
}

void CalcExportFaultsTest::init()
{
    QVERIFY(m_fixture.profile().officeProcesses().empty());
    m_fixture.startAutomation();
}

void CalcExportFaultsTest::cleanup()
{
    m_fixture.stopAutomation();
    QVERIFY(m_fixture.profile().endOfficeProcesses());
}

OpenSheet CalcExportFaultsTest::openSheet()
{
    OpenSheet open;
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(u"Excel.Application", &clsid))) {
        open.failure = "Excel.Application is not registered";
        return open;
    }
    void *object = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                IID_IDispatch, &object))) {
        open.failure = "Excel.Application cannot be created";
        return open;
    }
    open.application = DispatchReference(static_cast<IDispatch *>(object));
    const auto step = [&](DispatchOutcome outcome, const char *what) {
        if (FAILED(outcome.status))
            open.failure = QStringLiteral("%1: %2").arg(what, outcome.description);
        return std::move(outcome.object);
    };
    step(putMember(open.application.get(), u"Visible", true), "Visible");
    if (open.failure.isEmpty())
        open.workbooks =
            step(callMember(open.application.get(), u"Workbooks", getter), "Workbooks");
    if (open.workbooks)
        open.workbook = step(callMember(open.workbooks.get(), u"Add", getter), "Add");
    if (open.workbook)
        open.sheet = step(callMember(open.workbook.get(), u"ActiveSheet", getter), "ActiveSheet");
    return open;
}

void CalcExportFaultsTest::twoExportsGiveTwoDocuments()
{
    exportSucceeds();
    exportSucceeds();

    const auto documents =
        CalcReadBack::spreadsheetsAt(zask::OfficeStartOptions::standardPipeName());
    QCOMPARE(documents.size(), std::size_t(2));
    QVERIFY(documents[0] != documents[1]);
    for (const auto &document : documents) {
        QCOMPARE(CalcReadBack::cell(document, 1, 1).text, QStringLiteral("Orvelan"));
        QCOMPARE(CalcReadBack::cell(document, 5, 2).text, QStringLiteral("earlier"));
        QCOMPARE(CalcReadBack::usedAreaEnd(document), std::make_pair(5, 2));
        QVERIFY(CalcReadBack::isShown(document));
    }
}

void CalcExportFaultsTest::exportAfterTheOfficeWasKilledStartsItAgain()
{
    exportSucceeds();
    QVERIFY(m_fixture.profile().endOfficeProcesses());

    // Each export reaches the office anew, so nothing of the dead one is used.
    exportSucceeds();
    const auto documents =
        CalcReadBack::spreadsheetsAt(zask::OfficeStartOptions::standardPipeName());
    QCOMPARE(documents.size(), std::size_t(1));
    QCOMPARE(CalcReadBack::cell(documents.front(), 4, 1).number, 234.0);
}

void CalcExportFaultsTest::officeKilledDuringTheExportIsALostConnection()
{
    {
        OpenSheet open = openSheet();
        QVERIFY2(open.sheet, qPrintable(open.failure));
        QVERIFY(m_fixture.profile().endOfficeProcesses());

        const DispatchOutcome cell =
            callMember(open.sheet.get(), u"Cells", DISPATCH_PROPERTYGET, {1, 1});
        QCOMPARE(cell.status, DISP_E_EXCEPTION);
        QVERIFY2(cell.description.startsWith("The connection to LibreOffice was lost"),
                 qPrintable(cell.description));
        QVERIFY(!cell.object);
    }
    exportSucceeds();
}

void CalcExportFaultsTest::documentClosedBeforeTheWritesIsReported_data()
{
    QTest::addColumn<bool>("cellFetchedBeforeClosing");
    QTest::newRow("closed before the cell is fetched") << false;
    QTest::newRow("closed between fetching the cell and writing it") << true;
}

void CalcExportFaultsTest::documentClosedBeforeTheWritesIsReported()
{
    QFETCH(bool, cellFetchedBeforeClosing);
    {
        OpenSheet open = openSheet();
        QVERIFY2(open.sheet, qPrintable(open.failure));
        DispatchOutcome cell;
        if (cellFetchedBeforeClosing) {
            cell = callMember(open.sheet.get(), u"Cells", DISPATCH_PROPERTYGET, {1, 1});
            QCOMPARE(cell.status, S_OK);
        }
        const std::string pipe = zask::OfficeStartOptions::standardPipeName();
        QCOMPARE(spreadsheetsFromOutside(pipe, {QStringLiteral("--close-documents")}),
                 std::optional<int>(1));

        DispatchOutcome failed;
        if (!cellFetchedBeforeClosing)
            failed = callMember(open.sheet.get(), u"Cells", DISPATCH_PROPERTYGET, {1, 1});
        else
            failed = putMember(cell.object.get(), u"Value", std::u16string(u"Orvelan"));
        QCOMPARE(failed.status, DISP_E_EXCEPTION);
        QCOMPARE(failed.description,
                 QStringLiteral("The LibreOffice Calc document was closed before the export "
                                "finished"));
        QCOMPARE(spreadsheetsFromOutside(pipe), std::optional<int>(0));
    }
    exportSucceeds();
    QCOMPARE(CalcReadBack::spreadsheetsAt(zask::OfficeStartOptions::standardPipeName()).size(),
             std::size_t(1));
}

// Why the office is read from outside while the export holds its objects. A
// second connection from this process reaches the objects the export's
// connection already has, and UNO hands it the proxies that connection holds:
// the new connection keeps nothing of its own, so the office closes it as
// unused, and an answer still queued for it is dropped with "Binary URP bridge
// disposed during call".
void CalcExportFaultsTest::secondConnectionOfTheProcessIsClosedWhileTheExportHoldsItsObjects()
{
    using css::uno::Reference;
    // The office closes the connection under the test's feet, and QtTest's
    // own SIGPIPE handler would end the test on the write that finds it
    // closed: the bridge started here takes this thread's mask, as the
    // export's own do.
    const zask::BrokenPipeSignal::Block quietBridge;
    const Reference<css::uno::XComponentContext> local = zask::localUnoContext();
    OpenSheet open = openSheet();
    QVERIFY2(open.sheet, qPrintable(open.failure));

    const Reference<css::bridge::XBridge> bridge =
        css::bridge::BridgeFactory::create(local)->createBridge(
            {}, "urp",
            css::connection::Connector::create(local)->connect(
                zask::unoText("pipe,name=" + zask::OfficeStartOptions::standardPipeName())),
            nullptr);
    const Reference<css::lang::XComponent> bridgeComponent(bridge, css::uno::UNO_QUERY_THROW);
    const rtl::Reference<BridgeEnd> end = new BridgeEnd;
    bridgeComponent->addEventListener(end.get());
    // Held while the test waits: were it the connection's own, the office
    // would have no cause to close it.
    Reference<css::uno::XInterface> context;
    try {
        context = bridge->getInstance("StarOffice.ComponentContext");
    } catch (const css::lang::DisposedException &) {
        // The answer was dropped: the very fault this shows.
    }
    QTRY_VERIFY(end->ended());
    bridgeComponent->dispose();
}

QTEST_GUILESS_MAIN(CalcExportFaultsTest)
#include "tst_calcexportfaults.moc"
