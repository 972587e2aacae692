// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The recording server's entry point: what the automation layer calls to make
// a new application object.

#include "RecordedObject.h"
#include "RecordingServer.h"

#include "automation/ServerModule.h"

#include <new>

using namespace zask::automation;
using zask::test::RecordedObject;
using zask::test::RecordingServer;

ZASK_AUTOMATION_SERVER_EXPORT HRESULT zaskAutomationCreateObject(const CLSID *clsid, const IID *iid,
                                                                 void **object)
{
    if (!object || !clsid || !iid)
        return E_POINTER;
    *object = nullptr;
    if (*clsid != RecordingServer::clsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    if (const auto fault = RecordingServer::instance().takeCreationFault())
        return *fault;
    if (*iid != IID_IDispatch && *iid != IID_IUnknown)
        return E_NOINTERFACE;
    auto *application = new (std::nothrow) RecordedObject(RecordedObject::Kind::Application, {});
    if (!application)
        return E_OUTOFMEMORY;
    *object = static_cast<IDispatch *>(application);
    return S_OK;
}
