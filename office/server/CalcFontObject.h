// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CalcDispatchObject.h"

#include "office/session/CalcCell.h"

namespace zask {

// The font of a one-cell range: `Bold` (put).
class CalcFontObject final : public CalcDispatchObject
{
public:
    explicit CalcFontObject(CalcCell cell);

private:
    void invokeMember(std::size_t member, const DispatchArguments &arguments,
                      automation::VARIANT *result) override;

    CalcCell m_cell;
};

} // namespace zask
