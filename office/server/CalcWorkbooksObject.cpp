// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcWorkbooksObject.h"

#include "CalcWorkbookObject.h"

namespace zask {

// Answers Add by having the application create a document and wrapping it in a workbook object.
// The shared reference keeps the application, and so its connection, alive while a client holds
// only this collection.
CalcWorkbooksObject::CalcWorkbooksObject(CalcApplicationObject &application)
    : CalcDispatchObject(calc::workbooksMembers),
      m_application(automation::CountedReference<CalcApplicationObject>::share(&application))
{
}

void CalcWorkbooksObject::invokeMember(std::size_t, const DispatchArguments &,
                                       automation::VARIANT *result)
{
    returnObject(result, new CalcWorkbookObject(m_application->addWorkbook()));
}

} // namespace zask
