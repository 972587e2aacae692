// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecordedObject.h"

#include "RecordingServer.h"

#include "automation/Runtime.h"

#include <QString>
#include <QStringView>

#include <new>

namespace zask::test {

using namespace automation;

namespace {

using Kind = RecordedObject::Kind;

// Plays the objects of an automation server: a request is written to RecordingServer's log, then
// failed if a fault was set for its number, and otherwise answered from the member table of the
// object's kind. Invoke passes a known member to put, which stores values in the server's state,
// or to get, which creates the next object on the way from application to font. The Place is
// copied along that way, so a range or font knows its workbook and cell. A request must be logged
// before its fault is looked up, because the fault is found by the number of the latest request.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Application:
        return "Application";
    case Kind::Workbooks:
        return "Workbooks";
    case Kind::Workbook:
        return "Workbook";
    case Kind::Worksheet:
        return "Worksheet";
    case Kind::Range:
        return "Range";
    case Kind::Font:
        return "Font";
    }
    return "?";
}

// Each named bit is cleared once written, so whatever is left shows as hex: 0x3 gives
// METHOD|PROPERTYGET, 0x11 gives METHOD|0x10, and no flags give 0.
std::string flagsText(WORD flags)
{
    static constexpr std::pair<WORD, const char *> names[] = {
        {DISPATCH_METHOD, "METHOD"},
        {DISPATCH_PROPERTYGET, "PROPERTYGET"},
        {DISPATCH_PROPERTYPUT, "PROPERTYPUT"},
        {DISPATCH_PROPERTYPUTREF, "PROPERTYPUTREF"}};
    std::string text;
    for (const auto &[bit, name] : names) {
        if (flags & bit) {
            text += text.empty() ? "" : "|";
            text += name;
            flags &= WORD(~bit);
        }
    }
    if (flags)
        text += (text.empty() ? "" : "|") + std::string("0x") +
                QString::number(flags, 16).toStdString();
    return text.empty() ? "0" : text;
}

// The type goes in front of the value so that the log tells the number 5, I4:5, from the text,
// BSTR:"5". A type without a case here shows by its number alone.
std::string variantText(const VARIANT &v)
{
    switch (v.vt) {
    case VT_EMPTY:
        return "EMPTY";
    case VT_BOOL:
        return "BOOL:" + std::to_string(v.boolVal);
    case VT_I4:
        return "I4:" + std::to_string(v.lVal);
    case VT_BSTR:
        return "BSTR:\"" + utf8FromBstr(v.bstrVal) + "\"";
    case VT_DISPATCH:
        return "DISPATCH";
    default:
        return "vt" + std::to_string(v.vt);
    }
}

std::string dispidText(DISPID id)
{
    return id == DISPID_PROPERTYPUT ? "PROPERTYPUT" : std::to_string(id);
}

QStringView nameView(std::u16string_view name)
{
    return QStringView(name.data(), qsizetype(name.size()));
}

// The fault whose exception record the caller fills in later.
ServerFault deferredFault;

// The strings are newly allocated and, by COM's rules, the caller's to free; an empty text becomes
// a null string. The callback pointer ends up null, so a record filled in here asks for no further
// filling.
void fillExcepInfo(EXCEPINFO *info, const ServerFault &fault)
{
    auto text = [](const std::string &s) {
        return s.empty() ? nullptr : SysAllocStringUtf8(s);
    };
    info->wCode = fault.wCode;
    info->bstrDescription = text(fault.description);
    info->bstrSource = text(fault.source);
    info->bstrHelpFile = text(fault.helpFile);
    info->dwHelpContext = fault.helpContext;
    info->scode = fault.status;
    info->pfnDeferredFillIn = nullptr;
}

// COM hands this callback nothing but the record, so the fault has to come from deferredFault.
// There is one such slot: a second deferred fault replaces the first if the caller has not filled
// in its record by then.
HRESULT fillDeferred(EXCEPINFO *info)
{
    fillExcepInfo(info, deferredFault);
    return S_OK;
}

} // namespace

RecordedObject::RecordedObject(Kind kind, Place place)
    : m_kind(kind), m_place(place), m_id(RecordingServer::instance().nextObjectId())
{
    // An application is its own place. Its id travels in the Place to the objects reached from it,
    // which is how a new workbook is tied to its application.
    if (kind == Kind::Application)
        m_place.application = m_id;
    RecordingServer::instance().record("create " + name());
}

std::string RecordedObject::name() const
{
    return kindName(m_kind) + std::string("#") + std::to_string(m_id);
}

HRESULT RecordedObject::QueryInterface(REFIID iid, void **object)
{
    RecordingServer::instance().record(name() + " QueryInterface " + guidToString(iid));
    return DispatchObject::QueryInterface(iid, object);
}

ULONG RecordedObject::AddRef()
{
    const ULONG count = DispatchObject::AddRef();
    RecordingServer::instance().record(name() + " AddRef " + std::to_string(count));
    return count;
}

ULONG RecordedObject::Release()
{
    // The object may be gone once the base has counted down.
    const std::string line = name() + " Release ";
    const ULONG count = DispatchObject::Release();
    RecordingServer::instance().record(line + std::to_string(count));
    return count;
}

// The order of a table matters: Invoke turns an id into a position in it, and put compares that
// position with constants such as calc::Visible.
std::span<const calc::Member> RecordedObject::members() const
{
    switch (m_kind) {
    case Kind::Application:
        return calc::applicationMembers;
    case Kind::Workbooks:
        return calc::workbooksMembers;
    case Kind::Workbook:
        return calc::workbookMembers;
    case Kind::Worksheet:
        return calc::worksheetMembers;
    case Kind::Range:
        return calc::rangeMembers;
    case Kind::Font:
        return calc::fontMembers;
    }
    return {};
}

// Looks up only the first name. With more than one, the first id is still filled in, the others
// stay DISPID_UNKNOWN, and the call reports DISP_E_UNKNOWNNAME.
HRESULT RecordedObject::GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT nameCount, LCID lcid,
                                      DISPID *dispids)
{
    RecordingServer &server = RecordingServer::instance();
    std::string line = name() + " GetIDsOfNames ";
    // The line is built before the arguments are checked, so that a malformed request is logged
    // too; a missing name shows as "?".
    line += names && nameCount > 0 && names[0] ? QString::fromUtf16(names[0]).toStdString() : "?";
    if (nameCount != 1)
        line += " names=" + std::to_string(nameCount);
    // The interface id and the locale are logged only when they differ from the usual, here the
    // thread's locale. Invoke does the same but takes 0 as its usual locale.
    if (iid != IID_NULL)
        line += " iid=" + guidToString(iid);
    if (lcid != GetThreadLocale())
        line += " lcid=" + std::to_string(lcid);
    server.recordRequest(line);

    if (!names || !dispids || nameCount == 0)
        return E_INVALIDARG;
    for (UINT i = 0; i < nameCount; ++i)
        dispids[i] = DISPID_UNKNOWN;
    // The other kinds of fault concern Invoke's answers; set for a name lookup, they leave it to
    // run as usual.
    if (const auto fault = server.faultForThisRequest()) {
        if (fault->kind == ServerFault::Kind::FailingStatus)
            return fault->status;
        if (fault->kind == ServerFault::Kind::UnknownName)
            return DISP_E_UNKNOWNNAME;
    }
    const std::optional<DISPID> found = calc::dispatchIdNamed(members(), names[0]);
    if (!found)
        return DISP_E_UNKNOWNNAME;
    dispids[0] = *found;
    return nameCount == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT RecordedObject::Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS *params,
                               VARIANT *result, EXCEPINFO *excepInfo, UINT *argumentError)
{
    RecordingServer &server = RecordingServer::instance();
    const std::span<const calc::Member> table = members();
    // An id outside the table leaves member null. The request is still logged, as "dispid:" and
    // the number, and can still meet its fault; only after that is it refused.
    const std::size_t position = calc::positionOf(id, table.size());
    const calc::Member *member = position < table.size() ? &table[position] : nullptr;
    std::string line =
        name() + " Invoke " +
        (member ? nameView(member->name).toString().toStdString() : "dispid:" + std::to_string(id));
    line += " " + flagsText(flags);
    if (params) {
        line += " args(";
        // Logged in slot order, which in COM is last argument first: the cell at row 3, column 2
        // shows as args(I4:2, I4:3).
        for (UINT slot = 0; slot < params->cArgs; ++slot)
            line += (slot ? ", " : "") + variantText(params->rgvarg[slot]);
        line += ")";
        if (params->cNamedArgs) {
            line += " named(";
            for (UINT k = 0; k < params->cNamedArgs; ++k)
                line += (k ? ", " : "") + dispidText(params->rgdispidNamedArgs[k]);
            line += ")";
        }
    } else {
        line += " no-params";
    }
    line += result ? " result" : " no-result";
    if (iid != IID_NULL)
        line += " iid=" + guidToString(iid);
    if (lcid != 0)
        line += " lcid=" + std::to_string(lcid);
    if (!excepInfo)
        line += " no-excepinfo";
    if (argumentError)
        line += " argerr";
    server.recordRequest(line);

    if (const auto fault = server.faultForThisRequest()) {
        switch (fault->kind) {
        case ServerFault::Kind::FailingStatus:
            return fault->status;
        case ServerFault::Kind::ServerException:
            if (!excepInfo)
                return DISP_E_EXCEPTION;
            if (fault->deferredFillIn) {
                // Copied, because the caller runs the callback after this call has returned. Until
                // then the record holds only the callback's pointer.
                deferredFault = *fault;
                *excepInfo = EXCEPINFO{};
                excepInfo->pfnDeferredFillIn = &fillDeferred;
            } else {
                fillExcepInfo(excepInfo, *fault);
            }
            return DISP_E_EXCEPTION;
        case ServerFault::Kind::TextInsteadOfObject:
            // Reports success with a value of the wrong type, which a caller notices only by
            // checking vt. Without a result there is nowhere to put it, and the request is
            // answered as usual.
            if (result) {
                VariantInit(result);
                result->vt = VT_BSTR;
                result->bstrVal = SysAllocStringUtf8("not an object");
                return S_OK;
            }
            break;
        case ServerFault::Kind::NullObject:
            if (result) {
                VariantInit(result);
                // The type says object while the pointer is null, so checking vt alone does not
                // reveal this one.
                result->vt = VT_DISPATCH;
                result->pdispVal = nullptr;
                return S_OK;
            }
            break;
        case ServerFault::Kind::UnknownName:
            break;
        }
    }

    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    if (!params)
        return E_INVALIDARG;
    return member->kind == calc::CallKind::PropertyPut ? put(position, params)
                                                       : get(*member, params, result);
}

// Takes exactly one value, named DISPID_PROPERTYPUT as COM asks of a property put; any other shape
// is refused before the server's state is touched.
HRESULT RecordedObject::put(std::size_t member, DISPPARAMS *params)
{
    if (params->cArgs != 1 || params->cNamedArgs != 1 ||
        params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
        return DISP_E_PARAMNOTFOUND;
    const VARIANT &value = params->rgvarg[0];
    RecordingServer &server = RecordingServer::instance();
    const bool visible = m_kind == Kind::Application && member == calc::Visible;
    const bool bold = m_kind == Kind::Font && member == calc::Bold;
    // Both can only be switched on here: false is accepted with S_OK but does not undo an earlier
    // true.
    if (visible || bold) {
        if (value.vt != VT_BOOL)
            return DISP_E_TYPEMISMATCH;
        if (visible) {
            if (value.boolVal)
                server.setVisible(m_place.application);
        } else if (value.boolVal) {
            server.workbook(m_place.workbook).bold.insert({m_place.row, m_place.column});
        }
        return S_OK;
    }
    // A put the server's tables gained and this stand-in has not learnt
    // fails, so that the export's tests show it.
    if (m_kind != Kind::Range || member != calc::Value)
        return DISP_E_MEMBERNOTFOUND;
    if (value.vt != VT_BSTR && value.vt != VT_I4)
        return DISP_E_TYPEMISMATCH;
    // A later put to the same cell replaces the earlier one. The prefix keeps the type: the number
    // 7 is stored as I4:7, the text as BSTR:7, without the quotes the log has.
    server.workbook(m_place.workbook).values[{m_place.row, m_place.column}] =
        value.vt == VT_I4 ? "I4:" + std::to_string(value.lVal)
                          : "BSTR:" + utf8FromBstr(value.bstrVal);
    return S_OK;
}

// The kind of this object alone decides the kind of the answer; the member serves only to check
// the number of arguments.
HRESULT RecordedObject::get(const calc::Member &member, DISPPARAMS *params, VARIANT *result)
{
    if (params->cArgs != member.argumentCount || params->cNamedArgs != 0)
        return DISP_E_BADPARAMCOUNT;
    Place place = m_place;
    Kind kind = Kind::Application;
    switch (m_kind) {
    case Kind::Application:
        kind = Kind::Workbooks;
        break;
    case Kind::Workbooks:
        kind = Kind::Workbook;
        // Happens before the result is checked, so a call that wants no result still adds a
        // workbook.
        place.workbook = RecordingServer::instance().addWorkbook(m_place.application);
        break;
    case Kind::Workbook:
        kind = Kind::Worksheet;
        break;
    case Kind::Worksheet:
        // Slot 0 is the column, slot 1 the row.
        if (params->rgvarg[0].vt != VT_I4 || params->rgvarg[1].vt != VT_I4)
            return DISP_E_TYPEMISMATCH;
        kind = Kind::Range;
        place.column = params->rgvarg[0].lVal;
        place.row = params->rgvarg[1].lVal;
        break;
    case Kind::Range:
        kind = Kind::Font;
        break;
    case Kind::Font:
        return DISP_E_MEMBERNOTFOUND;
    }
    // With nobody to take the reference, no object is made and no "create" line is logged.
    if (!result)
        return S_OK;
    auto *object = new (std::nothrow) RecordedObject(kind, place);
    if (!object)
        return E_OUTOFMEMORY;
    VariantInit(result);
    result->vt = VT_DISPATCH;
    // The new object's one reference passes to the caller, who has to release it.
    result->pdispVal = object;
    return S_OK;
}

} // namespace zask::test
