// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DispatchArguments.h"

#include "automation/DispatchObject.h"
#include "office/members/CalcMembers.h"

#include <span>

namespace zask {

// The common ground of the Calc server's automation objects: each offers its
// fixed table of members (office/members/CalcMembers.h), looked up by name
// regardless of case as automation names are; any other name is unknown.
// Calls are checked against the table before the object sees them, and every
// failure becomes a status or a server exception: nothing is thrown across
// Invoke.
class CalcDispatchObject : public automation::DispatchObject
{
public:
    automation::HRESULT GetIDsOfNames(automation::REFIID iid, automation::LPOLESTR *names,
                                      automation::UINT nameCount, automation::LCID lcid,
                                      automation::DISPID *dispids) final;
    automation::HRESULT Invoke(automation::DISPID member, automation::REFIID iid,
                               automation::LCID lcid, automation::WORD flags,
                               automation::DISPPARAMS *params, automation::VARIANT *result,
                               automation::EXCEPINFO *excepInfo,
                               automation::UINT *argumentError) final;

protected:
    explicit CalcDispatchObject(std::span<const calc::Member> members) : m_members(members) {}

    // Runs the member at this position of the table, the kind of call and the
    // number of arguments already checked; a put's value is argument 0.
    virtual void invokeMember(std::size_t member, const DispatchArguments &arguments,
                              automation::VARIANT *result) = 0;

    // Hands a new object (holding its creator's one reference) to the caller,
    // or releases it when the caller asked for no result.
    static void returnObject(automation::VARIANT *result, automation::DispatchObject *object);

private:
    std::span<const calc::Member> m_members;
};

} // namespace zask
