// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OfficeFaultTranslator.h"

#include "UnoText.h"

#include <com/sun/star/frame/XController.hpp>

namespace zask {

OfficeFaultTranslator::OfficeFaultTranslator(OfficeConnection connection,
                                             css::uno::Reference<css::frame::XModel> document,
                                             std::shared_ptr<const DocumentCloseWatch> closeWatch)
    : m_connection(std::move(connection)), m_document(std::move(document)),
      m_closeWatch(std::move(closeWatch))
{
}

namespace {

OfficeError connectionLost()
{
    return OfficeError("The connection to LibreOffice was lost: LibreOffice was closed or has "
                       "stopped working");
}

OfficeError documentClosed()
{
    return OfficeError("The LibreOffice Calc document was closed before the export finished");
}

} // namespace

bool OfficeFaultTranslator::documentIsOpen() const
{
    try {
        // A closed document is disposed and refuses every call; an open one
        // always has the controller of its window.
        return m_document.is() &&
               m_connection.callOffice([&] { return m_document->getCurrentController().is(); });
    } catch (const css::uno::Exception &) {
        return false;
    }
}

std::optional<OfficeError> OfficeFaultTranslator::officeFault() const
{
    // The questions asked to find out are calls themselves, which an office
    // that stopped answering meanwhile leaves unanswered as well.
    const bool alive = m_connection.isAlive();
    const bool documentOpen = alive && (!m_document.is() || documentIsOpen());
    if (m_connection.stoppedAnswering())
        return m_connection.noAnswerError();
    if (!alive)
        return connectionLost();
    if (!documentOpen)
        return documentClosed();
    return std::nullopt;
}

void OfficeFaultTranslator::requireDocument() const
{
    if (m_closeWatch && !m_closeWatch->closed())
        return;
    throw officeFault().value_or(documentClosed());
}

OfficeError OfficeFaultTranslator::translate(const css::uno::Exception &error,
                                             const std::string &action) const
{
    if (std::optional<OfficeError> fault = officeFault())
        return std::move(*fault);
    std::string text = "LibreOffice could not " + action;
    const std::string detail = userMessage(error.Message);
    if (!detail.empty())
        text += ": " + detail;
    return OfficeError(text);
}

} // namespace zask
