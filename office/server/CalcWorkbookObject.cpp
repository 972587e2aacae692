// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcWorkbookObject.h"

#include "CalcWorksheetObject.h"

namespace zask {

namespace {

constexpr CalcDispatchObject::Member workbookMembers[] = {
    {u"ActiveSheet", CalcDispatchObject::CallKind::Get, 0},
};

} // namespace

CalcWorkbookObject::CalcWorkbookObject(CalcDocument document)
    : CalcDispatchObject(workbookMembers), m_document(std::move(document))
{
}

void CalcWorkbookObject::invokeMember(std::size_t, const DispatchArguments &,
                                      automation::VARIANT *result)
{
    returnObject(result, new CalcWorksheetObject(m_document.activeSheet()));
}

} // namespace zask
