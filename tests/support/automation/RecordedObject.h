// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automation/DispatchObject.h"
#include "office/members/CalcMembers.h"

#include <cstddef>
#include <span>
#include <string>

namespace zask::test {

// One object of the recording server: the application, its workbooks
// collection, a workbook, a worksheet, a cell range or a font. It answers the
// members of the Calc server's object of its kind (office/members/), logs
// every request to RecordingServer and fails the ones it was told to.
class RecordedObject : public automation::DispatchObject
{
public:
    enum class Kind
    {
        Application,
        Workbooks,
        Workbook,
        Worksheet,
        Range,
        Font
    };

    // Where an object sits: its application, its workbook, its cell.
    struct Place
    {
        int application = 0;
        int workbook = -1;
        int row = 0;
        int column = 0;
    };

    // Logs "create <name>"; the object starts with one reference.
    RecordedObject(Kind kind, Place place);

    std::string name() const;

    automation::HRESULT QueryInterface(automation::REFIID iid, void **object) override;
    automation::ULONG AddRef() override;
    automation::ULONG Release() override;
    automation::HRESULT GetIDsOfNames(automation::REFIID iid, automation::LPOLESTR *names,
                                      automation::UINT nameCount, automation::LCID lcid,
                                      automation::DISPID *dispids) override;
    automation::HRESULT Invoke(automation::DISPID member, automation::REFIID iid,
                               automation::LCID lcid, automation::WORD flags,
                               automation::DISPPARAMS *params, automation::VARIANT *result,
                               automation::EXCEPINFO *excepInfo,
                               automation::UINT *argumentError) override;

private:
    std::span<const calc::Member> members() const;
    automation::HRESULT put(std::size_t member, automation::DISPPARAMS *params);
    automation::HRESULT get(const calc::Member &member, automation::DISPPARAMS *params,
                            automation::VARIANT *result);

    Kind m_kind;
    Place m_place;
    int m_id;
};

} // namespace zask::test
