// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Guid.h"
#include "Types.h"
#include "Unknown.h"

namespace zask::automation {

// Where a server may run; automation servers here are modules loaded into the
// process, which may in turn talk to an application in a process of its own.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;

// Enters the calling thread into automation. S_OK the first time on a thread,
// S_FALSE when it already was; each successful call wants one CoUninitialize.
// The reserved argument must be null.
HRESULT CoInitialize(void *reserved);
void CoUninitialize();

// The class identifier registered for a programmatic identifier such as
// "Excel.Application": REGDB_E_CLASSNOTREG when none is registered,
// CO_E_CLASSSTRING for a malformed one, CO_E_NOTINITIALIZED on a thread that
// has not called CoInitialize.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID *clsid);

// Creates a new object of a registered class and returns the interface asked
// for. No aggregation: outer must be null. Fails with REGDB_E_CLASSNOTREG when
// the class is not registered for any of the contexts asked for,
// CO_E_DLLNOTFOUND / CO_E_ERRORINDLL when its module cannot be loaded, or the
// server's own status.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid, void **object);

// The calling thread's locale, as name lookups pass it.
LCID GetThreadLocale();

} // namespace zask::automation
