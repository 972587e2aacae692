// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Bstr.h"
#include "Types.h"

namespace zask::automation {

class IDispatch;
class IUnknown;

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_UNKNOWN = 13;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// An automation value: its type tag and the member of the union it selects.
// A VARIANT owns what it holds: a VT_BSTR its string, a VT_DISPATCH or
// VT_UNKNOWN one reference; VariantClear gives them back.
struct VARIANT
{
    VARTYPE vt = VT_EMPTY;
    WORD wReserved1 = 0;
    WORD wReserved2 = 0;
    WORD wReserved3 = 0;
    union {
        std::int32_t lVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IDispatch *pdispVal;
        IUnknown *punkVal;
        void *byref = nullptr;
    };
};

void VariantInit(VARIANT *variant);
// Frees the string or releases the reference held and leaves VT_EMPTY.
HRESULT VariantClear(VARIANT *variant);

} // namespace zask::automation
