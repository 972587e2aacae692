// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automation/DispatchReference.h"

#include <QtGlobal>

#include <initializer_list>
#include <string_view>
#include <variant>

namespace zask {

// One value handed to a member: a Boolean, a 32-bit integer or a UTF-8 text.
using MemberArgument = std::variant<bool, qint32, std::string_view>;

// Late-bound member calls as the export makes them. Each resolves the member's
// name anew, then invokes it; text arguments become automation strings for
// that one call only. A failure throws one of the export's errors.

// Calls a member whose result is an object and hands that object's reference
// to the caller. Arguments are given in their natural order.
automation::DispatchReference callForObject(automation::IDispatch *object, const char *member,
                                            automation::WORD flags,
                                            std::initializer_list<MemberArgument> arguments = {});

// object.member := value, asking for no result.
void putProperty(automation::IDispatch *object, const char *member, const MemberArgument &value);

} // namespace zask
