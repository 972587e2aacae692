// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DocumentCloseWatch.h"
#include "OfficeConnection.h"
#include "OfficeError.h"

#include <com/sun/star/frame/XModel.hpp>

#include <memory>
#include <optional>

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
                          std::shared_ptr<const DocumentCloseWatch> closeWatch = nullptr);

    // Runs calls into the office under the connection's answer timeout.
    template <typename Calls> decltype(auto) callOffice(Calls &&calls) const
    {
        return m_connection.callOffice(std::forward<Calls>(calls));
    }

    OfficeError translate(const css::uno::Exception &error, const std::string &action) const;

    // Throws the OfficeError for a document no longer there, or for one
    // without a close watch; the office itself may quietly ignore writes to
    // it.
    void requireDocument() const;

private:
    bool documentIsOpen() const;
    // The office gone, silent, or the document closed; nothing when both
    // still answer.
    std::optional<OfficeError> officeFault() const;

    OfficeConnection m_connection;
    css::uno::Reference<css::frame::XModel> m_document;
    std::shared_ptr<const DocumentCloseWatch> m_closeWatch;
};

} // namespace zask
