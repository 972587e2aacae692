// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CalcDispatchObject.h"

#include "office/session/CalcDocument.h"
#include "office/session/OfficeConnection.h"
#include "office/session/OfficeStartOptions.h"

#include <optional>
#include <vector>

namespace zask {

// "Excel.Application" on LibreOffice: `Visible` (put) and `Workbooks`. The
// office is reached, or started, at the first call that needs it, so that a
// missing or failing office is reported as a server exception with its
// reason. Each object has its own connection and its own workbooks.
class CalcApplicationObject final : public CalcDispatchObject
{
public:
    explicit CalcApplicationObject(OfficeStartOptions options);

    // A new workbook, shown if the application is visible. Throws OfficeError.
    CalcDocument addWorkbook();

private:
    void invokeMember(std::size_t member, const DispatchArguments &arguments,
                      automation::VARIANT *result) override;

    const OfficeConnection &connection();
    void setVisible(bool visible);

    OfficeStartOptions m_options;
    std::optional<OfficeConnection> m_connection;
    bool m_visible = false;
    std::vector<CalcDocument> m_workbooks;
};

} // namespace zask
