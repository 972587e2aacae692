// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcWorksheetObject.h"

#include "CalcRangeObject.h"

namespace zask {

// Turns Cells(row, column) into a range object for that one cell, made anew on each call.
CalcWorksheetObject::CalcWorksheetObject(CalcSheet sheet)
    : CalcDispatchObject(calc::worksheetMembers), m_sheet(std::move(sheet))
{
}

void CalcWorksheetObject::invokeMember(std::size_t, const DispatchArguments &arguments,
                                       automation::VARIANT *result)
{
    // Both numbers are read before the sheet is asked, so a wrong type in either refuses the call
    // first.
    const std::int32_t row = arguments.integer(0);
    const std::int32_t column = arguments.integer(1);
    returnObject(result, new CalcRangeObject(m_sheet.cell(row, column)));
}

} // namespace zask
