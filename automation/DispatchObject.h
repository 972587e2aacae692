// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Dispatch.h"

#include <atomic>

namespace zask::automation {

// A base for automation objects served by a module: it answers IUnknown and
// IDispatch from QueryInterface, counts references and deletes the object at
// the last Release, and offers no type information. A derived class only
// implements GetIDsOfNames and Invoke. Objects start with one reference, the
// creator's.
class DispatchObject : public IDispatch
{
public:
    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT *count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) override;

    // Objects derived from this class alive in the process, whichever module
    // made them, so tests can check every reference was given back.
    static long liveObjectCount();

    DispatchObject(const DispatchObject &) = delete;
    DispatchObject &operator=(const DispatchObject &) = delete;

protected:
    DispatchObject();
    virtual ~DispatchObject();

private:
    std::atomic<ULONG> m_references{1};
};

} // namespace zask::automation
