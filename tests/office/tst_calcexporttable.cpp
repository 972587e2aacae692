// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The result table as it lands in a real LibreOffice Calc document.

#include "CalcExportFixture.h"
#include "CalcReadBack.h"
#include "DispatchCall.h"

#include "automation/Runtime.h"
#include "export/ResultExport.h"
#include "office/session/OfficeStartOptions.h"

#include <QTest>

#include <map>

using namespace zask::automation;
using namespace zask::test;
using zask::ReactionResult;
using Type = CellContent::Type;

// Exports five results into a real LibreOffice Calc document once, in initTestCase, and lets the
// test functions read back that one shared outcome. Right after the export the open documents are
// counted and the first is kept; only then is a second workbook opened through IDispatch calls, so
// it cannot be mistaken for the exported one. One object of each kind from that second chain is
// stored by name, and the data-driven tests at the end look up members on them and make calls that
// must be refused. cleanupTestCase releases the document and the objects before the fixture is
// torn down.
Q_DECLARE_METATYPE(CellContent::Type)

class CalcExportTableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void exportReturnsNormally();
    void exportLeavesOneNewDocument();
    void cellHoldsItsEntry_data();
    void cellHoldsItsEntry();
    void nothingIsWrittenBeyondTheTable();
    void documentIsShownAndNotSaved();
    void resultListIsOnlyRead();
    void namesOutsideTheExportAreUnknown_data();
    void namesOutsideTheExportAreUnknown();
    void callsOutsideTheExportAreRefused_data();
    void callsOutsideTheExportAreRefused();

private:
    void openObjectChain();
    IDispatch *object(const QString &name) const;

    CalcExportFixture m_fixture;
    // Stays an empty reference when the export left no document, so each test that reads it checks
    // is() first.
    css::uno::Reference<css::sheet::XSpreadsheetDocument> m_exported;
    // Taken before openObjectChain adds its own workbook; counted later, it would come out one too
    // high.
    std::size_t m_documentsAfterExport = 0;
    // Each kind of object of the server, from a second workbook.
    std::map<QString, DispatchReference> m_objects;
    // Turns true only when exportResults has come back without throwing.
    bool m_exportReturned = false;
    // The order fixes the expected rows: the first result lands in row 4 and the fifth in row 8.
    // Values repeat with the flag off and on, so a pair differs in nothing but the mark.
    const zask::ResultList m_results{
        ReactionResult::measured(234, false),  ReactionResult::measured(234, true),
        ReactionResult::measured(0, false),    ReactionResult::measured(0, true),
        ReactionResult::measured(1500, false),
    };
    // Has to be declared after m_results: members are initialised in declaration order, and this
    // one copies the other.
    const zask::ResultList m_resultsBefore = m_results;
};

void CalcExportTableTest::initTestCase()
{
    m_fixture.setUp();
    m_fixture.startAutomation();

    try {
        zask::exportResults(m_results);
        m_exportReturned = true;
    } catch (const std::exception &error) {
        // QFAIL returns from this function, so after a failed export neither the document nor the
        // object chain is set up.
        QFAIL(error.what());
    }
    // The documents are listed over the office's pipe, not through the automation objects, so the
    // export is checked by a different route from the one that wrote it.
    const auto documents =
        CalcReadBack::spreadsheetsAt(zask::OfficeStartOptions::standardPipeName());
    m_documentsAfterExport = documents.size();
    if (!documents.empty())
        m_exported = documents.front();
    openObjectChain();
}

void CalcExportTableTest::cleanupTestCase()
{
    // Both kinds of reference lead into what the fixture keeps running, so they go before
    // tearDown.
    m_objects.clear();
    m_exported.clear();
    m_fixture.tearDown();
}

// Walks the same way down as an automation client: application, workbooks, new workbook, active
// sheet, one cell, its font. Each step needs the object from the step before, and a failed check
// returns at once.
void CalcExportTableTest::openObjectChain()
{
    // Both flags together, as late-bound callers pass them when they cannot tell a method from a
    // property that is read.
    constexpr WORD getter = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    CLSID clsid;
    // The server is found by its program ID at run time; no server class is named here.
    QCOMPARE(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);
    void *created = nullptr;
    QCOMPARE(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IDispatch, &created),
             S_OK);
    // The cast from void is valid because IID_IDispatch was the interface asked for.
    DispatchReference application(static_cast<IDispatch *>(created));
    QCOMPARE(putMember(application.get(), u"Visible", true).status, S_OK);
    DispatchReference workbooks = callMember(application.get(), u"Workbooks", getter).object;
    QVERIFY(workbooks);
    DispatchReference workbook = callMember(workbooks.get(), u"Add", getter).object;
    QVERIFY(workbook);
    DispatchReference worksheet = callMember(workbook.get(), u"ActiveSheet", getter).object;
    QVERIFY(worksheet);
    // The arguments are row, then column, both counted from 1, so this is the top left cell.
    DispatchReference range =
        callMember(worksheet.get(), u"Cells", DISPATCH_PROPERTYGET, {1, 1}).object;
    QVERIFY(range);
    DispatchReference font = callMember(range.get(), u"Font", getter).object;
    QVERIFY(font);
    // Stored only once the whole chain stands, so the map holds all six objects or none.
    m_objects["application"] = std::move(application);
    m_objects["workbooks"] = std::move(workbooks);
    m_objects["workbook"] = std::move(workbook);
    m_objects["worksheet"] = std::move(worksheet);
    m_objects["range"] = std::move(range);
    m_objects["font"] = std::move(font);
}

IDispatch *CalcExportTableTest::object(const QString &name) const
{
    // Uses find because operator[] would insert an empty reference for an unknown name and is not
    // available on a const map. The map keeps the ownership; the pointer is good until
    // cleanupTestCase clears it.
    const auto found = m_objects.find(name);
    return found == m_objects.end() ? nullptr : found->second.get();
}

void CalcExportTableTest::exportReturnsNormally()
{
    QVERIFY(m_exportReturned);
}

void CalcExportTableTest::exportLeavesOneNewDocument()
{
    QCOMPARE(m_documentsAfterExport, std::size_t(1));
}

// The expected layout: title in row 1, row 2 empty, heading in row 3, then one row for each result
// with the time in column 1 and the mark in column 2. Result number n is in row 3 + n, so 1500,
// the fifth, is in row 8 and row 9 must be empty.
void CalcExportTableTest::cellHoldsItsEntry_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<Type>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("bold");

    QTest::newRow("title") << 1 << 1 << Type::Text << "Orvelan" << 0.0 << true;
    QTest::newRow("beside the title") << 1 << 2 << Type::Empty << "" << 0.0 << false;
    QTest::newRow("row 2, column 1") << 2 << 1 << Type::Empty << "" << 0.0 << false;
    QTest::newRow("row 2, column 2") << 2 << 2 << Type::Empty << "" << 0.0 << false;
    QTest::newRow("heading") << 3 << 1 << Type::Text << "reaction time" << 0.0 << true;
    QTest::newRow("beside the heading") << 3 << 2 << Type::Empty << "" << 0.0 << false;
    QTest::newRow("234") << 4 << 1 << Type::Number << "234" << 234.0 << false;
    QTest::newRow("234 has no mark") << 4 << 2 << Type::Empty << "" << 0.0 << false;
    // The second result, measured(234, true): the number stays positive and the flag shows only as
    // the text in column 2.
    QTest::newRow("-234 as its magnitude") << 5 << 1 << Type::Number << "234" << 234.0 << false;
    QTest::newRow("-234 marked") << 5 << 2 << Type::Text << "earlier" << 0.0 << false;
    QTest::newRow("0") << 6 << 1 << Type::Number << "0" << 0.0 << false;
    QTest::newRow("0 has no mark") << 6 << 2 << Type::Empty << "" << 0.0 << false;
    // Zero has no sign to tell the two cases apart, so the mark is the only difference between
    // rows 6 and 7.
    QTest::newRow("false start at 0 ms") << 7 << 1 << Type::Number << "0" << 0.0 << false;
    QTest::newRow("false start at 0 ms marked")
        << 7 << 2 << Type::Text << "earlier" << 0.0 << false;
    QTest::newRow("1500") << 8 << 1 << Type::Number << "1500" << 1500.0 << false;
    QTest::newRow("1500 has no mark") << 8 << 2 << Type::Empty << "" << 0.0 << false;
    QTest::newRow("below the table") << 9 << 1 << Type::Empty << "" << 0.0 << false;
}

void CalcExportTableTest::cellHoldsItsEntry()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(Type, type);
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(bool, bold);

    const auto &document = m_exported;
    QVERIFY(document.is());
    const CellContent content = CalcReadBack::cell(document, row, column);
    QCOMPARE(content.type, type);
    // Number cells are compared by text too: 234 must read as "234", not merely have that value.
    QCOMPARE(content.text, text);
    // QCOMPARE allows doubles a tiny relative difference, but against an expected 0.0 only zero
    // itself passes.
    QCOMPARE(content.number, number);
    QCOMPARE(content.bold, bold);
}

void CalcExportTableTest::nothingIsWrittenBeyondTheTable()
{
    const auto &document = m_exported;
    QVERIFY(document.is());
    // Three rows above the results plus five results make 8 rows, and time and mark make 2
    // columns.
    QCOMPARE(CalcReadBack::usedAreaEnd(document), std::make_pair(8, 2));
    // Bold only where the table puts it, in every cell of the used area.
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 2; ++column) {
            // True for just two of the sixteen cells, (1, 1) and (3, 1).
            const bool titleOrHeading = column == 1 && (row == 1 || row == 3);
            QVERIFY2(CalcReadBack::cell(document, row, column).bold == titleOrHeading,
                     qPrintable(QStringLiteral("cell (%1, %2)").arg(row).arg(column)));
        }
    }
}

void CalcExportTableTest::documentIsShownAndNotSaved()
{
    const auto &document = m_exported;
    QVERIFY(document.is());
    QVERIFY(CalcReadBack::isShown(document));
    QVERIFY(!CalcReadBack::hasBeenSaved(document));
}

void CalcExportTableTest::resultListIsOnlyRead()
{
    QCOMPARE(m_results, m_resultsBefore);
}

// The known names are there so that a server refusing everything fails as well. They vary in case
// because lookup must ignore it. Names belong to one kind of object: ActiveSheet is known to the
// workbook but not to the application, and a shortened name such as "Visibl" does not match.
void CalcExportTableTest::namesOutsideTheExportAreUnknown_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<HRESULT>("status");

    const struct
    {
        const char *object;
        QStringList known;
        QStringList unknown;
    } members[] = {
        {"application", {"Visible", "visible", "WORKBOOKS"}, {"Quit", "Visibl", "ActiveSheet", ""}},
        {"workbooks", {"Add", "add"}, {"Open", "Count", "Item"}},
        {"workbook", {"ActiveSheet", "activesheet"}, {"Close", "Save", "SaveAs", "Worksheets"}},
        {"worksheet", {"Cells", "cells"}, {"Range", "Name", "Cell"}},
        {"range", {"Value", "FONT"}, {"Text", "Formula", "NumberFormat", "ColumnWidth", "Clear"}},
        {"font", {"Bold", "bold"}, {"Italic", "Size", "Name"}},
    };
    for (const auto &member : members) {
        for (const QString &name : member.known)
            QTest::addRow("%s.%s", member.object, qPrintable(name))
                << member.object << name << S_OK;
        for (const QString &name : member.unknown)
            QTest::addRow("%s.%s unknown", member.object, qPrintable(name))
                << member.object << name << DISP_E_UNKNOWNNAME;
    }
}

void CalcExportTableTest::namesOutsideTheExportAreUnknown()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(HRESULT, status);

    // The fetched string hides the member function of the same name, hence this->.
    QVERIFY(this->object(object));
    QCOMPARE(lookUpMember(this->object(object), name.toStdU16String()), status);
}

// Each kind of refusal has its own status: the wrong sort of access, a wrong argument count, a
// wrong argument type, and a cell position outside the sheet. The last is reported as an exception
// with a description.
void CalcExportTableTest::callsOutsideTheExportAreRefused_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("put");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<HRESULT>("status");

    constexpr bool get = false;
    constexpr bool put = true;
    QTest::newRow("Visible read") << "application"
                                  << "Visible" << get << QVariantList{} << DISP_E_MEMBERNOTFOUND;
    QTest::newRow("Workbooks set")
        << "application"
        << "Workbooks" << put << QVariantList{true} << DISP_E_MEMBERNOTFOUND;
    // The integer 1 must not pass for true, although many automation servers would convert it.
    QTest::newRow("Visible set to a number")
        << "application"
        << "Visible" << put << QVariantList{1} << DISP_E_TYPEMISMATCH;
    QTest::newRow("Cells with one argument")
        << "worksheet"
        << "Cells" << get << QVariantList{1} << DISP_E_BADPARAMCOUNT;
    // Even "1", which reads as a number, is refused, because it arrives as text.
    QTest::newRow("Cells with texts")
        << "worksheet"
        << "Cells" << get << QVariantList{"A", "1"} << DISP_E_TYPEMISMATCH;
    // Rows start at 1, so 0 lies just before the first.
    QTest::newRow("Cells at row 0") << "worksheet"
                                    << "Cells" << get << QVariantList{0, 1} << DISP_E_EXCEPTION;
    // Calc sheets have at most 16384 columns, so 100000 is outside whatever the settings.
    QTest::newRow("Cells beyond the last column")
        << "worksheet"
        << "Cells" << get << QVariantList{1, 100000} << DISP_E_EXCEPTION;
    QTest::newRow("Value set to a Boolean")
        << "range"
        << "Value" << put << QVariantList{true} << DISP_E_TYPEMISMATCH;
    QTest::newRow("Bold set to a text")
        << "font"
        << "Bold" << put << QVariantList{"yes"} << DISP_E_TYPEMISMATCH;
}

void CalcExportTableTest::callsOutsideTheExportAreRefused()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(bool, put);
    QFETCH(QVariantList, arguments);
    QFETCH(HRESULT, status);

    std::vector<DispatchValue> values;
    for (const QVariant &argument : arguments) {
        // The type of each argument has to survive the conversion, since several rows test nothing
        // else: true must arrive as a Boolean and 1 as a 32-bit integer. Whatever is neither goes
        // over as text.
        if (argument.typeId() == QMetaType::Bool)
            values.emplace_back(argument.toBool());
        else if (argument.typeId() == QMetaType::Int)
            values.emplace_back(std::int32_t(argument.toInt()));
        else
            values.emplace_back(argument.toString().toStdU16String());
    }
    IDispatch *target = this->object(object);
    QVERIFY(target);
    // A put passes only the first value, and at(0) throws if a data row forgot to give one. A call
    // passes the whole list, which may be empty.
    const DispatchOutcome outcome =
        put ? putMember(target, name.toStdU16String(), values.at(0))
            : callMember(target, name.toStdU16String(), DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                         values);
    QCOMPARE(outcome.status, status);
    // A refused call must not hand out an object along with its error.
    QVERIFY(!outcome.object);
    // Only this status comes with a description from the server; the others are complete as codes.
    if (status == DISP_E_EXCEPTION)
        QVERIFY2(outcome.description.startsWith("There is no cell"),
                 qPrintable(outcome.description));
}

QTEST_GUILESS_MAIN(CalcExportTableTest)
#include "tst_calcexporttable.moc"
