// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcRangeObject.h"

#include "CalcFontObject.h"

namespace zask {

// Answers for one cell: Value writes a text or an integer into it, and Font hands out a new object
// that works on the same cell.
CalcRangeObject::CalcRangeObject(CalcCell cell)
    : CalcDispatchObject(calc::rangeMembers), m_cell(std::move(cell))
{
}

void CalcRangeObject::invokeMember(std::size_t member, const DispatchArguments &arguments,
                                   automation::VARIANT *result)
{
    switch (member) {
    case calc::Value: {
        const auto value = arguments.textOrInteger(0);
        // The argument's type alone decides: the text "12" goes to setText(), the integer 12 to
        // setNumber().
        if (const auto *text = std::get_if<std::u16string_view>(&value))
            m_cell.setText(*text);
        else
            m_cell.setNumber(std::get<std::int32_t>(value));
        break;
    }
    case calc::Font:
        returnObject(result, new CalcFontObject(m_cell));
        break;
    }
}

} // namespace zask
