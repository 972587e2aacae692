// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automation/Types.h"

#include <optional>
#include <stdexcept>

namespace zask {

// A call that the automation object refuses before doing anything: a wrong
// kind of call, a wrong number of arguments, an argument of the wrong type.
// It becomes Invoke's status, not a server exception.
class DispatchFault : public std::runtime_error
{
public:
    explicit DispatchFault(automation::HRESULT status,
                           std::optional<automation::UINT> argument = std::nullopt)
        : std::runtime_error("automation call refused"), m_status(status), m_argument(argument)
    {
    }

    automation::HRESULT status() const { return m_status; }
    // The offending argument, counted as the argument array counts: last first.
    std::optional<automation::UINT> argument() const { return m_argument; }

private:
    automation::HRESULT m_status;
    std::optional<automation::UINT> m_argument;
};

} // namespace zask
