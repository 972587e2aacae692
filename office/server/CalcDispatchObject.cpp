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

// Turns automation calls into calls of invokeMember(). GetIDsOfNames() gives a name its
// identifier; Invoke() turns that back into a table position, checks the kind of call and the
// argument count, and only then runs the member. What the member throws ends as a status or,
// through fillException(), as a description for the caller.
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
    // A failed lookup, and any name after the first, thus leaves DISPID_UNKNOWN and not whatever
    // the caller's array held.
    std::fill(dispids, dispids + nameCount, DISPID_UNKNOWN);
    // Only the first name is a member's; those after it would name its arguments.
    const std::optional<DISPID> found = calc::dispatchIdNamed(m_members, names[0]);
    if (!found)
        return DISP_E_UNKNOWNNAME;
    dispids[0] = *found;
    // None of the members takes named arguments.
    return nameCount == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT CalcDispatchObject::Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS *params,
                                   VARIANT *result, EXCEPINFO *excepInfo, UINT *argumentError)
{
    // Done before any check, so that a refused call also leaves an empty result.
    if (result)
        VariantInit(result);
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    // With a table of two, identifier 2 gives position 1, while 0, 3 or a negative identifier
    // gives 2, the table's size, and is refused.
    const std::size_t position = calc::positionOf(member, m_members.size());
    if (position == m_members.size())
        return DISP_E_MEMBERNOTFOUND;
    const calc::Member &called = m_members[position];
    const DISPPARAMS noArguments;
    const DISPPARAMS &arguments = params ? *params : noArguments;

    if (called.kind == calc::CallKind::PropertyPut) {
        if (!(flags & DISPATCH_PROPERTYPUT))
            return DISP_E_MEMBERNOTFOUND;
        // Automation passes a put's value as an argument named DISPID_PROPERTYPUT. It still counts
        // in cArgs, which is why a put's argumentCount is 1.
        if (arguments.cNamedArgs != 1 || !arguments.rgdispidNamedArgs ||
            arguments.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
    } else {
        // Either flag will do, since a caller may not know whether a member such as Cells is a
        // method or a property.
        if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
            return DISP_E_MEMBERNOTFOUND;
        if (arguments.cNamedArgs != 0)
            return DISP_E_NONAMEDARGS;
    }
    if (arguments.cArgs != called.argumentCount)
        return DISP_E_BADPARAMCOUNT;

    // The order of the handlers matters: DispatchFault is a std::runtime_error, so behind the
    // std::exception handler a refusal would turn into a server exception. The handlers that fill
    // excepInfo fall through to DISP_E_EXCEPTION below.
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
    // Without a result nobody else would release the new object's one reference.
    if (!result) {
        object->Release();
        return;
    }
    // The reference moves to the caller along with the pointer, so none is added here.
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
}

} // namespace zask
