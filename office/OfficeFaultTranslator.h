#pragma once

#include "DocumentCloseWatch.h"
#include "OfficeConnection.h"
#include "OfficeError.h"

#include <com/sun/star/frame/XModel.hpp>

namespace zask {

// Turns a UNO exception met while working on one document into the
// OfficeError a user understands. The exception alone rarely says what
// happened, so the office and the document are asked: a dead connection
// means the office went away, a disposed document that the user closed it.
// Writes that raised nothing are checked against the office's close
// notification for the document, which costs no call.
class OfficeFaultTranslator
{
public:
    OfficeFaultTranslator(OfficeConnection connection,
                          css::uno::Reference<css::frame::XModel> document,
                          rtl::Reference<DocumentCloseWatch> closeWatch = nullptr);

    OfficeError translate(const css::uno::Exception &error, const std::string &action) const;

    // Throws the OfficeError for a document no longer there, or for one
    // without a close watch; the office itself may quietly ignore writes to
    // it.
    void requireDocument() const;

private:
    bool documentIsOpen() const;

    OfficeConnection m_connection;
    css::uno::Reference<css::frame::XModel> m_document;
    rtl::Reference<DocumentCloseWatch> m_closeWatch;
};

} // namespace zask
