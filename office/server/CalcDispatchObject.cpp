// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcDispatchObject.h"

#include "DispatchFault.h"

#include "office/session/OfficeError.h"
#include "office/session/UnoText.h"

#include <com/sun/star/uno/Exception.hpp>

#include <algorithm>
#include <new>

namespace zask {

using namespace automation;

namespace {

char16_t foldCase(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool sameName(std::u16string_view a, const OLECHAR *b)
{
    for (char16_t c : a) {
        if (*b == 0 || foldCase(c) != foldCase(*b))
            return false;
        ++b;
    }
    return *b == 0;
}

void fillException(EXCEPINFO *excepInfo, const std::string &description)
{
    if (!excepInfo)
        return;
    *excepInfo = EXCEPINFO{};
    excepInfo->scode = E_FAIL;
    excepInfo->bstrSource = SysAllocStringUtf8("LibreOffice Calc");
    excepInfo->bstrDescription = SysAllocStringUtf8(description);
}

} // namespace

HRESULT CalcDispatchObject::GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT nameCount, LCID,
                                          DISPID *dispids)
{
    if (!names || !dispids)
        return E_POINTER;
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (nameCount == 0)
        return E_INVALIDARG;
    std::fill(dispids, dispids + nameCount, DISPID_UNKNOWN);
    if (!names[0])
        return DISP_E_UNKNOWNNAME;
    const auto found =
        std::find_if(m_members.begin(), m_members.end(),
                     [&](const calc::Member &member) { return sameName(member.name, names[0]); });
    if (found == m_members.end())
        return DISP_E_UNKNOWNNAME;
    dispids[0] = calc::dispatchIdOf(static_cast<std::size_t>(found - m_members.begin()));
    // None of the members takes named arguments.
    return nameCount == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT CalcDispatchObject::Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS *params,
                                   VARIANT *result, EXCEPINFO *excepInfo, UINT *argumentError)
{
    if (result)
        VariantInit(result);
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    const std::size_t position = calc::positionOf(member, m_members.size());
    if (position == m_members.size())
        return DISP_E_MEMBERNOTFOUND;
    const calc::Member &called = m_members[position];
    const DISPPARAMS noArguments;
    const DISPPARAMS &arguments = params ? *params : noArguments;

    if (called.kind == calc::CallKind::PropertyPut) {
        if (!(flags & DISPATCH_PROPERTYPUT))
            return DISP_E_MEMBERNOTFOUND;
        if (arguments.cNamedArgs != 1 || !arguments.rgdispidNamedArgs ||
            arguments.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
    } else {
        if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
            return DISP_E_MEMBERNOTFOUND;
        if (arguments.cNamedArgs != 0)
            return DISP_E_NONAMEDARGS;
    }
    if (arguments.cArgs != called.argumentCount)
        return DISP_E_BADPARAMCOUNT;

    try {
        invokeMember(position, DispatchArguments(arguments), result);
        return S_OK;
    } catch (const DispatchFault &fault) {
        if (fault.argument() && argumentError)
            *argumentError = *fault.argument();
        return fault.status();
    } catch (const OfficeError &error) {
        fillException(excepInfo, error.what());
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (const std::exception &error) {
        fillException(excepInfo, std::string("The spreadsheet server failed: ") + error.what());
    } catch (const css::uno::Exception &error) {
        // The Calc classes translate what they meet; this is the last guard
        // that no UNO exception crosses into the automation layer.
        fillException(excepInfo, "LibreOffice reported an error: " + userMessage(error.Message));
    } catch (...) {
        return E_UNEXPECTED;
    }
    return DISP_E_EXCEPTION;
}

void CalcDispatchObject::returnObject(VARIANT *result, DispatchObject *object)
{
    if (!result) {
        object->Release();
        return;
    }
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
}

} // namespace zask
