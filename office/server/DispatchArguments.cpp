// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DispatchArguments.h"

#include "DispatchFault.h"

namespace zask {

using namespace automation;

// Gives typed access to the arguments of a call, without converting between types. The readers go
// through at(), which checks the index before slot() reverses it: of two arguments, index 0 is
// rgvarg[1]. The check must come first, as slot() would wrap around on an index too large.
const VARIANT &DispatchArguments::at(UINT index) const
{
    if (index >= m_params.cArgs || !m_params.rgvarg)
        throw DispatchFault(DISP_E_BADPARAMCOUNT);
    return m_params.rgvarg[slot(index)];
}

bool DispatchArguments::boolean(UINT index) const
{
    const VARIANT &value = at(index);
    if (value.vt != VT_BOOL)
        throw DispatchFault(DISP_E_TYPEMISMATCH, slot(index));
    return value.boolVal != VARIANT_FALSE;
}

std::int32_t DispatchArguments::integer(UINT index) const
{
    const VARIANT &value = at(index);
    // Only a 32-bit integer passes; a VT_I2 or VT_R8 is refused even if its value would fit.
    if (value.vt != VT_I4)
        throw DispatchFault(DISP_E_TYPEMISMATCH, slot(index));
    return value.lVal;
}

std::variant<std::u16string_view, std::int32_t> DispatchArguments::textOrInteger(UINT index) const
{
    const VARIANT &value = at(index);
    if (value.vt == VT_I4)
        return value.lVal;
    if (value.vt != VT_BSTR)
        throw DispatchFault(DISP_E_TYPEMISMATCH, slot(index));
    // By convention a null BSTR is an empty text.
    if (!value.bstrVal)
        return std::u16string_view();
    // The view borrows the caller's string, so it must not be kept beyond the call.
    return std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal));
}

} // namespace zask
