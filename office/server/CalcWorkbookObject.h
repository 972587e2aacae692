// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CalcDispatchObject.h"

#include "office/session/CalcDocument.h"

namespace zask {

// One workbook: `ActiveSheet`.
class CalcWorkbookObject final : public CalcDispatchObject
{
public:
    explicit CalcWorkbookObject(CalcDocument document);

private:
    void invokeMember(std::size_t member, const DispatchArguments &arguments,
                      automation::VARIANT *result) override;

    CalcDocument m_document;
};

} // namespace zask
