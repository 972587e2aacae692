// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CalcCell.h"
#include "OfficeFaultTranslator.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>

namespace zask {

// One sheet of a Calc document.
class CalcSheet
{
public:
    CalcSheet(css::uno::Reference<css::sheet::XSpreadsheet> sheet, OfficeFaultTranslator faults);

    // The cell at (row, column), both counted from 1 as a spreadsheet user
    // counts them. Throws OfficeError, also for a cell outside the sheet.
    CalcCell cell(std::int32_t row, std::int32_t column) const;

private:
    css::uno::Reference<css::sheet::XSpreadsheet> m_sheet;
    OfficeFaultTranslator m_faults;
};

} // namespace zask
