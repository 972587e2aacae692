// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Variant.h"

#include "Dispatch.h"

namespace zask::automation {

void VariantInit(VARIANT *variant)
{
    variant->vt = VT_EMPTY;
    variant->wReserved1 = variant->wReserved2 = variant->wReserved3 = 0;
    variant->byref = nullptr;
}

HRESULT VariantClear(VARIANT *variant)
{
    if (!variant)
        return E_INVALIDARG;
    switch (variant->vt) {
    case VT_BSTR:
        SysFreeString(variant->bstrVal);
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // IDispatch derives from IUnknown, so both are released the same way.
        if (variant->punkVal)
            variant->punkVal->Release();
        break;
    default:
        break;
    }
    VariantInit(variant);
    return S_OK;
}

} // namespace zask::automation
