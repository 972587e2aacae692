// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automation/Dispatch.h"

#include <cstdint>
#include <string_view>
#include <variant>

namespace zask {

// The arguments of one Invoke, read in their natural order (the argument
// array holds them last first). Reading one of the wrong type throws
// DispatchFault(DISP_E_TYPEMISMATCH) naming it.
class DispatchArguments
{
public:
    explicit DispatchArguments(const automation::DISPPARAMS &params) : m_params(params) {}

    bool boolean(automation::UINT index) const;
    std::int32_t integer(automation::UINT index) const;
    // A text (UTF-16) or a 32-bit integer.
    std::variant<std::u16string_view, std::int32_t> textOrInteger(automation::UINT index) const;

private:
    const automation::VARIANT &at(automation::UINT index) const;
    automation::UINT slot(automation::UINT index) const { return m_params.cArgs - 1 - index; }

    const automation::DISPPARAMS &m_params;
};

} // namespace zask
