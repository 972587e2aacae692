// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcWorkbookObject.h"

#include "CalcWorksheetObject.h"

namespace zask {

// Wraps one document and answers ActiveSheet, its only member. The document is asked for its
// active sheet on each call, and each call makes a new worksheet object.
CalcWorkbookObject::CalcWorkbookObject(CalcDocument document)
    : CalcDispatchObject(calc::workbookMembers), m_document(std::move(document))
{
}

void CalcWorkbookObject::invokeMember(std::size_t, const DispatchArguments &,
                                      automation::VARIANT *result)
{
    returnObject(result, new CalcWorksheetObject(m_document.activeSheet()));
}

} // namespace zask
