// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CalcApplicationObject.h"
#include "CalcDispatchObject.h"

#include "automation/DispatchReference.h"

namespace zask {

// The application's workbooks collection: `Add` opens a new Calc document.
class CalcWorkbooksObject final : public CalcDispatchObject
{
public:
    // Holds a reference to the application for its own life.
    explicit CalcWorkbooksObject(CalcApplicationObject &application);

private:
    void invokeMember(std::size_t member, const DispatchArguments &arguments,
                      automation::VARIANT *result) override;

    const automation::CountedReference<CalcApplicationObject> m_application;
};

} // namespace zask
