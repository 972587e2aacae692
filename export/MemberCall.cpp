// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MemberCall.h"

#include "ExportErrors.h"

#include "automation/Runtime.h"

#include <string>
#include <vector>

namespace zask {

using namespace automation;

namespace {

// The argument array of one call, in automation's order (last first). It owns
// the strings in it and frees them when the call is over, failed or not.
class ArgumentArray
{
public:
    explicit ArgumentArray(std::initializer_list<MemberArgument> arguments)
        : m_variants(arguments.size())
    {
        for (VARIANT &variant : m_variants)
            VariantInit(&variant);
        std::size_t slot = m_variants.size();
        for (const MemberArgument &argument : arguments)
            store(argument, m_variants[--slot]);
    }
    ~ArgumentArray()
    {
        for (VARIANT &variant : m_variants)
            VariantClear(&variant);
    }
    ArgumentArray(const ArgumentArray &) = delete;
    ArgumentArray &operator=(const ArgumentArray &) = delete;

    VARIANT *data() { return m_variants.data(); }
    UINT size() const { return static_cast<UINT>(m_variants.size()); }

private:
    static void store(const MemberArgument &argument, VARIANT &variant)
    {
        if (const bool *flag = std::get_if<bool>(&argument)) {
            variant.vt = VT_BOOL;
            variant.boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
        } else if (const qint32 *number = std::get_if<qint32>(&argument)) {
            variant.vt = VT_I4;
            variant.lVal = *number;
        } else {
            const BSTR text = SysAllocStringUtf8(std::get<std::string_view>(argument));
            if (!text)
                throw AutomationStatusError(E_OUTOFMEMORY);
            variant.vt = VT_BSTR;
            variant.bstrVal = text;
        }
    }

    std::vector<VARIANT> m_variants;
};

// The server's exception record for one call; whatever strings the server put
// in it are freed with it.
class ExceptionRecord
{
public:
    ExceptionRecord() = default;
    ~ExceptionRecord()
    {
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
    ExceptionRecord(const ExceptionRecord &) = delete;
    ExceptionRecord &operator=(const ExceptionRecord &) = delete;

    EXCEPINFO info;
};

DISPID memberId(IDispatch *object, const char *member)
{
    std::u16string name;
    for (const char *c = member; *c; ++c)
        name.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT status = object->GetIDsOfNames(IID_NULL, names, 1, GetThreadLocale(), &id);
    if (status == DISP_E_UNKNOWNNAME)
        throw MemberNotSupportedError(member);
    if (FAILED(status))
        throw AutomationStatusError(status);
    return id;
}

void invoke(IDispatch *object, const char *member, WORD flags,
            std::initializer_list<MemberArgument> arguments, VARIANT *result)
{
    if (!object)
        throw AutomationStatusError(E_POINTER);
    const DISPID id = memberId(object, member);
    ArgumentArray argumentArray(arguments);
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = argumentArray.data();
    params.cArgs = argumentArray.size();
    // A put names its value as the property's new value.
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    ExceptionRecord exception;
    const HRESULT status =
        object->Invoke(id, IID_NULL, 0, flags, &params, result, &exception.info, nullptr);
    if (status == DISP_E_EXCEPTION) {
        if (exception.info.pfnDeferredFillIn)
            exception.info.pfnDeferredFillIn(&exception.info);
        throw ServerExceptionError::fromExcepInfo(exception.info);
    }
    if (FAILED(status))
        throw AutomationStatusError(status);
}

} // namespace

DispatchReference callForObject(IDispatch *object, const char *member, WORD flags,
                                std::initializer_list<MemberArgument> arguments)
{
    VARIANT result;
    VariantInit(&result);
    try {
        invoke(object, member, flags, arguments, &result);
    } catch (...) {
        // A failing server may still have left something in the result.
        VariantClear(&result);
        throw;
    }
    if (result.vt != VT_DISPATCH || !result.pdispVal) {
        VariantClear(&result);
        throw NotAnObjectError(member);
    }
    // The result's reference passes to the caller; clearing the result would
    // release it.
    return DispatchReference(result.pdispVal);
}

void putProperty(IDispatch *object, const char *member, const MemberArgument &value)
{
    invoke(object, member, DISPATCH_PROPERTYPUT, {value}, nullptr);
}

} // namespace zask
