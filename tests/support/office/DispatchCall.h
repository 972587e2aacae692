// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automation/DispatchReference.h"

#include <QString>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zask::test {

// A value handed to a member, as the export hands them.
using DispatchValue = std::variant<bool, std::int32_t, std::u16string>;

// What one late-bound call gave: its status, the server's description when
// it raised an exception, and the object it returned.
struct DispatchOutcome
{
    zask::automation::HRESULT status = 0;
    QString description;
    zask::automation::DispatchReference object;
};

// Resolves the name, then invokes it with the arguments in their natural
// order, as the export does.
DispatchOutcome callMember(zask::automation::IDispatch *object, const std::u16string &name,
                           zask::automation::WORD flags,
                           const std::vector<DispatchValue> &arguments = {});
// object.name := value.
DispatchOutcome putMember(zask::automation::IDispatch *object, const std::u16string &name,
                          const DispatchValue &value);
// Only the name lookup: its status.
zask::automation::HRESULT lookUpMember(zask::automation::IDispatch *object,
                                       const std::u16string &name);

} // namespace zask::test
