// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcSheet.h"

#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>

namespace zask {

CalcSheet::CalcSheet(css::uno::Reference<css::sheet::XSpreadsheet> sheet,
                     OfficeFaultTranslator faults)
    : m_sheet(std::move(sheet)), m_faults(std::move(faults))
{
}

CalcCell CalcSheet::cell(std::int32_t row, std::int32_t column) const
{
    // Every result of an export fetches a cell: the position's text is made
    // only when something went wrong.
    const auto where = [&] {
        return "(" + std::to_string(row) + ", " + std::to_string(column) + ")";
    };
    if (row < 1 || column < 1)
        throw OfficeError("There is no cell " + where() + ": rows and columns count from 1");
    try {
        return CalcCell(
            m_faults.callOffice([&] { return m_sheet->getCellByPosition(column - 1, row - 1); }),
            m_faults);
    } catch (const css::lang::IndexOutOfBoundsException &) {
        throw OfficeError("There is no cell " + where() + ": it lies outside the sheet");
    } catch (const css::uno::Exception &error) {
        throw m_faults.translate(error, "reach the cell " + where());
    }
}

} // namespace zask
