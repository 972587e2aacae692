// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CalcDispatchObject.h"

#include "office/session/CalcSheet.h"

namespace zask {

// One worksheet: `Cells(row, column)`, a range object for that one cell.
class CalcWorksheetObject final : public CalcDispatchObject
{
public:
    explicit CalcWorksheetObject(CalcSheet sheet);

private:
    void invokeMember(std::size_t member, const DispatchArguments &arguments,
                      automation::VARIANT *result) override;

    CalcSheet m_sheet;
};

} // namespace zask
