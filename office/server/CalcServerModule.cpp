// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The entry point of the Calc server module, registered as "Excel.Application".

#include "CalcApplicationObject.h"
#include "CalcServerClass.h"

#include "automation/DispatchReference.h"
#include "automation/ServerModule.h"

#include <new>

using namespace zask::automation;

// Creates the application object for a caller that asks for its class identifier. Once the output
// pointer is known to be there it is nulled, so that later failures leave null in it. Exceptions
// become statuses, as none may leave this exported function.
ZASK_AUTOMATION_SERVER_EXPORT HRESULT zaskAutomationCreateObject(const CLSID *clsid, const IID *iid,
                                                                 void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!clsid || !iid)
        return E_POINTER;
    if (*clsid != zask::calcApplicationClsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    try {
        // The local reference is dropped on return, leaving the object to the reference that
        // QueryInterface gives the caller.
        const CountedReference<zask::CalcApplicationObject> application(
            new zask::CalcApplicationObject(zask::OfficeStartOptions::standard()));
        return application->QueryInterface(*iid, object);
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
