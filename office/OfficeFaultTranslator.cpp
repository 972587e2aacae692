/*
 * Finds out why work on a document failed by asking the connection first and the document second,
 * and falls back on the exception's own message only when both still answer. translate() serves
 * calls that threw and returns the error for the caller to throw; requireDocument() serves writes
 * that raised nothing and throws by itself.
 */
#include "OfficeFaultTranslator.h"

#include "UnoText.h"

#include <com/sun/star/frame/XController.hpp>

namespace zask {

OfficeFaultTranslator::OfficeFaultTranslator(OfficeConnection connection,
                                             css::uno::Reference<css::frame::XModel> document,
                                             rtl::Reference<DocumentCloseWatch> closeWatch)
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
        return m_document.is() && m_document->getCurrentController().is();
    } catch (const css::uno::Exception &) {
        return false;
    }
}

void OfficeFaultTranslator::requireDocument() const
{
    if (m_closeWatch.is() && !m_closeWatch->closed())
        return;
    if (!m_connection.isAlive())
        throw connectionLost();
    throw documentClosed();
}

OfficeError OfficeFaultTranslator::translate(const css::uno::Exception &error,
                                             const std::string &action) const
{
    // Must come before the document check: over a dead connection documentIsOpen() fails too, and
    // the user would read that the document was closed.
    if (!m_connection.isAlive())
        return connectionLost();
    // Without a document this check is skipped, since documentIsOpen() answers false for a null
    // reference.
    if (m_document.is() && !documentIsOpen())
        return documentClosed();
    std::string text = "LibreOffice could not " + action;
    const std::string detail = userMessage(error.Message);
    // An empty detail leaves the sentence without a dangling colon, as in "LibreOffice could not
    // write the cell".
    if (!detail.empty())
        text += ": " + detail;
    return OfficeError(text);
}

} // namespace zask
