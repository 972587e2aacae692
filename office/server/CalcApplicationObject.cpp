// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcApplicationObject.h"

#include "CalcWorkbooksObject.h"

namespace zask {

// Serves the application's two members and keeps the state they share: the connection, the
// visibility and the workbooks. Both members go through connection(), which opens the office on
// first use. setVisible() updates the workbooks made so far, while addWorkbook(), reached through
// the workbooks object, creates new ones with the same flag.
CalcApplicationObject::CalcApplicationObject(OfficeStartOptions options)
    : CalcDispatchObject(calc::applicationMembers), m_options(std::move(options))
{
}

void CalcApplicationObject::invokeMember(std::size_t member, const DispatchArguments &arguments,
                                         automation::VARIANT *result)
{
    switch (member) {
    case calc::Visible:
        setVisible(arguments.boolean(0));
        break;
    case calc::Workbooks:
        // Connects already here, so that an office that cannot be reached fails this call and not
        // a later Add.
        connection();
        returnObject(result, new CalcWorkbooksObject(*this));
        break;
    }
}

const OfficeConnection &CalcApplicationObject::connection()
{
    // If open() throws, the optional stays empty and the next call tries again.
    if (!m_connection)
        m_connection = OfficeConnection::open(m_options);
    return *m_connection;
}

void CalcApplicationObject::setVisible(bool visible)
{
    // Connecting first leaves m_visible unchanged when the office cannot be reached.
    connection();
    m_visible = visible;
    for (const CalcDocument &workbook : m_workbooks)
        workbook.setVisible(visible);
}

CalcDocument CalcApplicationObject::addWorkbook()
{
    // Loaded as visible as the application is, rather than loaded hidden and
    // shown afterwards.
    CalcDocument workbook = CalcDocument::create(connection(), m_visible);
    // Kept so that a later setVisible() reaches this workbook too.
    m_workbooks.push_back(workbook);
    return workbook;
}

} // namespace zask
