// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DispatchObject.h"

namespace zask::automation {

// Gives automation objects their lifetime and interface lookup. QueryInterface and AddRef raise an
// object's own count, and the Release that brings it to zero deletes the object, whose destructor
// lowers this process-wide count.
static std::atomic<long> liveObjects{0};

DispatchObject::DispatchObject()
{
    ++liveObjects;
}

DispatchObject::~DispatchObject()
{
    --liveObjects;
}

HRESULT DispatchObject::QueryInterface(REFIID iid, void **object)
{
    if (!object)
        return E_POINTER;
    // Both identifiers give the same pointer, so comparing IUnknown pointers tells whether two
    // references mean one object.
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *object = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef()
{
    return ++m_references;
}

ULONG DispatchObject::Release()
{
    // The decrement's own result is kept because m_references is gone after the delete.
    const ULONG remaining = --m_references;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT DispatchObject::GetTypeInfoCount(UINT *count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

long DispatchObject::liveObjectCount()
{
    return liveObjects.load();
}

} // namespace zask::automation
