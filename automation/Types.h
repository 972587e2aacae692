// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

// The scalar types and status codes of the automation layer. The names follow
// the automation world's so that server code reads as automation code does.
namespace zask::automation {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;

// Automation text is UTF-16.
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR *;
using LPCOLESTR = const OLECHAR *;

constexpr bool SUCCEEDED(HRESULT status)
{
    return status >= 0;
}
constexpr bool FAILED(HRESULT status)
{
    return status < 0;
}

namespace detail {
constexpr HRESULT status(std::uint32_t bits)
{
    return static_cast<HRESULT>(bits);
}
} // namespace detail

// The well-known values are kept so that a status shown to the user as eight
// hexadecimal digits means what it means everywhere else.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = detail::status(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = detail::status(0x80004002);
inline constexpr HRESULT E_POINTER = detail::status(0x80004003);
inline constexpr HRESULT E_FAIL = detail::status(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = detail::status(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = detail::status(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = detail::status(0x80070057);
// An interface identifier other than IID_NULL where only IID_NULL means
// anything.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = detail::status(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = detail::status(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = detail::status(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = detail::status(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = detail::status(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = detail::status(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = detail::status(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = detail::status(0x80020009);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = detail::status(0x8002000E);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = detail::status(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = detail::status(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = detail::status(0x80040154);
inline constexpr HRESULT CO_E_NOTINITIALIZED = detail::status(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = detail::status(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = detail::status(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = detail::status(0x800401F9);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = detail::status(0x80080005);

// The locale a caller passes when it has no particular one in mind.
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

} // namespace zask::automation
