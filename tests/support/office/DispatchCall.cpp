// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DispatchCall.h"

#include "automation/Bstr.h"
#include "automation/Runtime.h"

#include <vector>

using namespace zask::automation;

namespace zask::test {

namespace {

// Makes late-bound calls on an IDispatch object and gathers the answer in a DispatchOutcome.
// callMember and putMember convert their values with toVariant and hand them to invoke, which
// resolves the name, calls the member and then releases what the call left behind. invoke owns the
// argument variants from then on and clears them whether or not the lookup succeeds. lookUpMember
// stops after the name.
VARIANT toVariant(const DispatchValue &value)
{
    VARIANT variant;
    if (const bool *flag = std::get_if<bool>(&value)) {
        variant.vt = VT_BOOL;
        variant.boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (const std::int32_t *number = std::get_if<std::int32_t>(&value)) {
        variant.vt = VT_I4;
        variant.lVal = *number;
    } else {
        const std::u16string &text = std::get<std::u16string>(value);
        variant.vt = VT_BSTR;
        // Passing the length keeps embedded null characters. The variant owns this string until
        // invoke clears it.
        variant.bstrVal = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
    }
    return variant;
}

HRESULT memberId(IDispatch *object, const std::u16string &name, DISPID *member)
{
    // GetIDsOfNames takes pointers to writable text, so it gets a copy and the caller's name stays
    // const.
    std::u16string nameCopy = name;
    LPOLESTR names[] = {nameCopy.data()};
    return object->GetIDsOfNames(IID_NULL, names, 1, GetThreadLocale(), member);
}

DispatchOutcome invoke(IDispatch *object, const std::u16string &name, WORD flags,
                       std::vector<VARIANT> lastFirst)
{
    const bool isPut = flags & DISPATCH_PROPERTYPUT;
    DispatchOutcome outcome;
    DISPID member = DISPID_UNKNOWN;
    outcome.status = memberId(object, name, &member);
    if (FAILED(outcome.status)) {
        for (VARIANT &argument : lastFirst)
            VariantClear(&argument);
        return outcome;
    }

    DISPID putName = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = lastFirst.data();
    params.cArgs = static_cast<UINT>(lastFirst.size());
    if (isPut) {
        // A property put has to mark its new value, in slot 0, with the DISPID_PROPERTYPUT name.
        params.rgdispidNamedArgs = &putName;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    EXCEPINFO exception;
    outcome.status = object->Invoke(member, IID_NULL, 0, flags, &params, isPut ? nullptr : &result,
                                    &exception, nullptr);
    // The caller of Invoke keeps ownership of the arguments, so they are freed here even when the
    // call failed.
    for (VARIANT &argument : lastFirst)
        VariantClear(&argument);
    if (outcome.status == DISP_E_EXCEPTION) {
        // The exception's strings now belong to this side; the description is copied before all
        // three are freed.
        outcome.description = QString::fromStdString(utf8FromBstr(exception.bstrDescription));
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
    }
    if (!isPut && SUCCEEDED(outcome.status)) {
        if (result.vt == VT_DISPATCH) {
            outcome.object = DispatchReference(result.pdispVal);
            // The object's reference has passed to outcome.object; marking the variant empty keeps
            // VariantClear from releasing it.
            result.vt = VT_EMPTY;
        }
        VariantClear(&result);
    }
    return outcome;
}

} // namespace

DispatchOutcome callMember(IDispatch *object, const std::u16string &name, WORD flags,
                           const std::vector<DispatchValue> &arguments)
{
    std::vector<VARIANT> lastFirst;
    // Dispatch arguments travel last first: for (2, 3), slot 0 holds 3 and slot 1 holds 2.
    for (auto it = std::rbegin(arguments); it != std::rend(arguments); ++it)
        lastFirst.push_back(toVariant(*it));
    return invoke(object, name, flags, std::move(lastFirst));
}

DispatchOutcome putMember(IDispatch *object, const std::u16string &name, const DispatchValue &value)
{
    return invoke(object, name, DISPATCH_PROPERTYPUT, {toVariant(value)});
}

HRESULT lookUpMember(IDispatch *object, const std::u16string &name)
{
    DISPID member = DISPID_UNKNOWN;
    return memberId(object, name, &member);
}

} // namespace zask::test
