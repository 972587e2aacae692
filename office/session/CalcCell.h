// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "OfficeFaultTranslator.h"

#include <com/sun/star/table/XCell.hpp>

#include <cstdint>
#include <string_view>

namespace zask {

// One cell of a Calc sheet. Every write throws OfficeError on failure.
class CalcCell
{
public:
    CalcCell(css::uno::Reference<css::table::XCell> cell, OfficeFaultTranslator faults);

    // A text cell holding exactly this text, even one that looks like a
    // number or a formula.
    void setText(std::u16string_view text) const;
    // A number cell.
    void setNumber(std::int32_t number) const;
    void setBold(bool bold) const;

private:
    template <typename Write> void write(const char *action, Write &&write) const;

    css::uno::Reference<css::table::XCell> m_cell;
    OfficeFaultTranslator m_faults;
};

} // namespace zask
