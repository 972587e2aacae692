// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcReadBack.h"

#include "office/session/OfficeError.h"
#include "office/session/UnoText.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using Document = Reference<css::sheet::XSpreadsheetDocument>;

namespace zask::test {

namespace {

// Reads spreadsheet documents back from a running office through UNO, so that a test can compare
// them with what it exported. A CalcReadBack holds one connection, made by connect, and
// spreadsheets lists the open documents through it. The static methods need only a document
// reference and query it for the interface that answers their question. Cell and used-area reads
// look at the sheet active in the document's current controller. Their rows and columns count from
// 1, while UNO counts from 0.
zask::OfficeConnection connect(const std::string &pipeName)
{
    std::optional<zask::OfficeConnection> connection = zask::OfficeConnection::tryConnect(pipeName);
    // The member initialiser needs a connection, so an empty optional becomes an exception and no
    // reader exists without one.
    if (!connection)
        throw zask::OfficeError("no office answers on the pipe " + pipeName);
    return std::move(*connection);
}

QString qtText(const rtl::OUString &text)
{
    // Both strings hold UTF-16 code units, so the cast changes no text; QString copies them and
    // does not depend on the office's string afterwards.
    return QString(reinterpret_cast<const QChar *>(text.getStr()), text.getLength());
}

Reference<css::sheet::XSpreadsheet> activeSheet(const Document &document)
{
    const Reference<css::frame::XModel> model(document, UNO_QUERY_THROW);
    // A document without a controller makes this query throw, so the sheet is not asked of an
    // empty reference.
    const Reference<css::sheet::XSpreadsheetView> view(model->getCurrentController(),
                                                       UNO_QUERY_THROW);
    return view->getActiveSheet();
}

} // namespace

CalcReadBack::CalcReadBack(const std::string &pipeName) : m_connection(connect(pipeName)) {}

std::vector<Document> CalcReadBack::spreadsheets() const
{
    std::vector<Document> documents;
    const Reference<css::container::XEnumerationAccess> components(
        m_connection.desktop()->getComponents(), UNO_QUERY_THROW);
    const Reference<css::container::XEnumeration> each = components->createEnumeration();
    while (each->hasMoreElements()) {
        // The desktop lists components of other kinds too. The plain query leaves the reference
        // empty for those, where UNO_QUERY_THROW would end the listing at the first one.
        Document document(each->nextElement(), UNO_QUERY);
        if (document.is())
            documents.push_back(document);
    }
    return documents;
}

std::vector<Document> CalcReadBack::spreadsheetsAt(const std::string &pipeName)
{
    try {
        return CalcReadBack(pipeName).spreadsheets();
    } catch (const zask::OfficeError &error) {
        qWarning("cannot read the office's documents: %s", error.what());
    } catch (const css::uno::Exception &error) {
        qWarning("cannot read the office's documents: %s", zask::utf8(error.Message).c_str());
    }
    // An empty list therefore means either no spreadsheets or a failed read; only the warning
    // tells them apart.
    return {};
}

CellContent CalcReadBack::cell(const Document &document, int row, int column)
{
    // UNO takes the column first and counts from 0: row 3, column 2 becomes position (1, 2).
    const Reference<css::table::XCell> cell =
        activeSheet(document)->getCellByPosition(column - 1, row - 1);
    CellContent content;
    switch (cell->getType()) {
    case css::table::CellContentType_EMPTY:
        content.type = CellContent::Type::Empty;
        break;
    case css::table::CellContentType_VALUE:
        content.type = CellContent::Type::Number;
        content.number = cell->getValue();
        break;
    case css::table::CellContentType_TEXT:
        content.type = CellContent::Type::Text;
        break;
    default:
        content.type = CellContent::Type::Formula;
        break;
    }
    // Text is filled in whatever the type: for a number or a formula it is what the cell displays,
    // not the raw value or the expression.
    content.text = qtText(Reference<css::text::XText>(cell, UNO_QUERY_THROW)->getString());
    // The extraction below leaves weight alone if the property holds no number, so the cell then
    // counts as not bold.
    float weight = css::awt::FontWeight::NORMAL;
    Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValue("CharWeight") >>=
        weight;
    content.bold = weight >= css::awt::FontWeight::BOLD;
    return content;
}

std::pair<int, int> CalcReadBack::usedAreaEnd(const Document &document)
{
    const Reference<css::sheet::XSpreadsheet> sheet = activeSheet(document);
    const Reference<css::sheet::XSheetCellCursor> cursor = sheet->createCursor();
    // False moves the cursor instead of stretching its range, which leaves the single last cell
    // for the address below.
    Reference<css::sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
    const css::table::CellRangeAddress address =
        Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
    return {address.EndRow + 1, address.EndColumn + 1};
}

bool CalcReadBack::isShown(const Document &document)
{
    const Reference<css::frame::XModel> model(document, UNO_QUERY_THROW);
    // Visibility belongs to the frame's outer window; a document opened hidden still has a
    // controller and a window to ask.
    const Reference<css::awt::XWindow2> window(
        model->getCurrentController()->getFrame()->getContainerWindow(), UNO_QUERY_THROW);
    return window->isVisible();
}

bool CalcReadBack::hasBeenSaved(const Document &document)
{
    const Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
    // Either sign of a storage place counts as saved; false needs both to be missing.
    return storable->hasLocation() || !storable->getLocation().isEmpty();
}

void CalcReadBack::close(const Document &document)
{
    // True passes ownership on: if a listener vetoes the close, that listener becomes responsible
    // for closing the document later.
    Reference<css::util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
}

} // namespace zask::test
