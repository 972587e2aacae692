// The result table as it lands in a real LibreOffice Calc document.

#include "CalcReadBack.h"
#include "OfficeTestProfile.h"
#include "RecordingTrialView.h"

#include "automation/AutomationThread.h"
#include "automation/ClassRegistry.h"
#include "export/ResultExport.h"
#include "office/OfficeStartOptions.h"

#include <QTest>

#include <memory>

using zask::ReactionResult;
using Type = CellContent::Type;

Q_DECLARE_METATYPE(CellContent::Type)

class CalcExportTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void exportReportsSuccessInTheMessagePanel();
    void exportLeavesOneNewDocument();
    void cellHoldsItsEntry_data();
    void cellHoldsItsEntry();
    void nothingIsWrittenBeyondTheTable();
    void documentIsShownAndNotSaved();
    void resultListIsOnlyRead();

private:
    css::uno::Reference<css::sheet::XSpreadsheetDocument> exportedDocument() const;

    std::unique_ptr<OfficeTestProfile> m_profile;
    std::unique_ptr<zask::AutomationThread> m_automation;
    std::unique_ptr<CalcReadBack> m_office;
    RecordingTrialView m_view;
    const zask::ResultList m_results{
        ReactionResult::measured(234, false),  ReactionResult::measured(234, true),
        ReactionResult::measured(0, false),    ReactionResult::measured(0, true),
        ReactionResult::measured(1500, false),
    };
    const zask::ResultList m_resultsBefore = m_results;
};

void CalcExportTable::initTestCase()
{
    m_profile = std::make_unique<OfficeTestProfile>();
    QVERIFY(m_profile->isValid());
    zask::automation::ClassRegistry::useDirectoryForTests(ZASK_TEST_AUTOMATION_REGISTRY);
    m_automation = std::make_unique<zask::AutomationThread>();
    QVERIFY(m_automation->initialized());

    try {
        zask::exportResults(m_results, m_view);
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
    m_office = std::make_unique<CalcReadBack>(zask::OfficeStartOptions::standardPipeName());
}

void CalcExportTable::cleanupTestCase()
{
    m_office.reset();
    m_automation.reset();
    QVERIFY(m_profile->endOfficeProcesses());
    m_profile.reset();
}

css::uno::Reference<css::sheet::XSpreadsheetDocument> CalcExportTable::exportedDocument() const
{
    const auto documents = m_office->spreadsheets();
    return documents.size() == 1 ? documents.front() : nullptr;
}

void CalcExportTable::exportReportsSuccessInTheMessagePanel()
{
    QCOMPARE(m_view.messagePanelTexts, QStringList{QStringLiteral("result table exported")});
    QCOMPARE(m_view.otherCalls, 0);
}

void CalcExportTable::exportLeavesOneNewDocument()
{
    QCOMPARE(m_office->spreadsheets().size(), std::size_t(1));
}

void CalcExportTable::cellHoldsItsEntry_data()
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
    QTest::newRow("-234 as its magnitude") << 5 << 1 << Type::Number << "234" << 234.0 << false;
    QTest::newRow("-234 marked") << 5 << 2 << Type::Text << "earlier" << 0.0 << false;
    QTest::newRow("0") << 6 << 1 << Type::Number << "0" << 0.0 << false;
    QTest::newRow("0 has no mark") << 6 << 2 << Type::Empty << "" << 0.0 << false;
    QTest::newRow("false start at 0 ms") << 7 << 1 << Type::Number << "0" << 0.0 << false;
    QTest::newRow("false start at 0 ms marked")
        << 7 << 2 << Type::Text << "earlier" << 0.0 << false;
    QTest::newRow("1500") << 8 << 1 << Type::Number << "1500" << 1500.0 << false;
    QTest::newRow("1500 has no mark") << 8 << 2 << Type::Empty << "" << 0.0 << false;
    QTest::newRow("below the table") << 9 << 1 << Type::Empty << "" << 0.0 << false;
}

void CalcExportTable::cellHoldsItsEntry()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(Type, type);
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(bool, bold);

    const auto document = exportedDocument();
    QVERIFY(document.is());
    const CellContent content = CalcReadBack::cell(document, row, column);
    QCOMPARE(content.type, type);
    QCOMPARE(content.text, text);
    QCOMPARE(content.number, number);
    QCOMPARE(content.bold, bold);
}

void CalcExportTable::nothingIsWrittenBeyondTheTable()
{
    const auto document = exportedDocument();
    QVERIFY(document.is());
    QCOMPARE(CalcReadBack::usedAreaEnd(document), std::make_pair(8, 2));
    // Bold only where the table puts it, in every cell of the used area.
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 2; ++column) {
            const bool titleOrHeading = column == 1 && (row == 1 || row == 3);
            QVERIFY2(CalcReadBack::cell(document, row, column).bold == titleOrHeading,
                     qPrintable(QStringLiteral("cell (%1, %2)").arg(row).arg(column)));
        }
    }
}

void CalcExportTable::documentIsShownAndNotSaved()
{
    const auto document = exportedDocument();
    QVERIFY(document.is());
    QVERIFY(CalcReadBack::isShown(document));
    QVERIFY(!CalcReadBack::hasBeenSaved(document));
}

void CalcExportTable::resultListIsOnlyRead()
{
    QCOMPARE(m_results, m_resultsBefore);
}

QTEST_GUILESS_MAIN(CalcExportTable)
#include "tst_calcexporttable.moc"
