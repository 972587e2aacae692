// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CalcDispatchObject.h"

#include "office/session/CalcCell.h"

namespace zask {

// A range of one cell: `Value` (put, a text or a 32-bit integer) and `Font`.
class CalcRangeObject final : public CalcDispatchObject
{
public:
    explicit CalcRangeObject(CalcCell cell);

private:
    void invokeMember(std::size_t member, const DispatchArguments &arguments,
                      automation::VARIANT *result) override;

    CalcCell m_cell;
};

} // namespace zask
