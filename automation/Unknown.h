// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Guid.h"
#include "Types.h"

namespace zask::automation {

// The root of every automation interface: reference counting and asking an
// object for another of its interfaces. A reference handed out by
// QueryInterface, CoCreateInstance or a VT_DISPATCH result is owned by the
// receiver, who gives it back with Release.
class IUnknown
{
public:
    virtual HRESULT QueryInterface(REFIID iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects are destroyed by their last Release, never through the interface.
    ~IUnknown() = default;
};

} // namespace zask::automation
