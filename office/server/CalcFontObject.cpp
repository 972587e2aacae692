// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcFontObject.h"

namespace zask {

// Applies Bold, the only member of its table, to the cell it keeps, so the member position needs
// no look. A value that is not a VT_BOOL is refused before the cell is touched.
CalcFontObject::CalcFontObject(CalcCell cell)
    : CalcDispatchObject(calc::fontMembers), m_cell(std::move(cell))
{
}

void CalcFontObject::invokeMember(std::size_t, const DispatchArguments &arguments,
                                  automation::VARIANT *)
{
    m_cell.setBold(arguments.boolean(0));
}

} // namespace zask
