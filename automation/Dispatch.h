// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Bstr.h"
#include "Unknown.h"
#include "Variant.h"

namespace zask::automation {

class ITypeInfo; // type information is never offered

inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
// The named argument that carries the value of a property put.
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

// The arguments of one Invoke. rgvarg holds them last first: the first
// positional argument stands in slot cArgs - 1. Named arguments come first in
// rgvarg, rgdispidNamedArgs[k] naming rgvarg[k]. The caller owns them all.
struct DISPPARAMS
{
    VARIANT *rgvarg = nullptr;
    DISPID *rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

// What a server fills in when Invoke returns DISP_E_EXCEPTION. The strings are
// allocated by the server and freed by the caller. Either wCode or scode is
// set; a server may instead leave pfnDeferredFillIn for the caller to run.
struct EXCEPINFO
{
    WORD wCode = 0;
    WORD wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    DWORD dwHelpContext = 0;
    void *pvReserved = nullptr;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO *) = nullptr;
    HRESULT scode = 0;
};

// A late-bound automation object: members are looked up by name and called
// through Invoke.
//
// GetIDsOfNames resolves names[0] (the member) and the names of named
// arguments that follow it; an unknown name gives DISP_E_UNKNOWNNAME and
// DISPID_UNKNOWN in its slot. Invoke calls a member with the DISPATCH_* flags
// saying how; a property put passes its value as the named argument
// DISPID_PROPERTYPUT and a caller not interested in a result passes a null
// result. A result left in *result belongs to the caller.
class IDispatch : public IUnknown
{
public:
    virtual HRESULT GetTypeInfoCount(UINT *count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT nameCount, LCID lcid,
                                  DISPID *dispids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS *params,
                           VARIANT *result, EXCEPINFO *excepInfo, UINT *argumentError) = 0;

protected:
    ~IDispatch() = default;
};

} // namespace zask::automation
