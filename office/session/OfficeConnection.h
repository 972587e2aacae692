// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "OfficeAnswerWatch.h"
#include "OfficeNoAnswerError.h"
#include "OfficeStartOptions.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <memory>
#include <optional>
#include <string>

namespace zask {

// A live connection to a LibreOffice process over its named pipe. Copies
// share the connection; it ends when the last copy and every object reached
// through it are gone, or at once when the office stops answering a call. The
// office itself is never asked to quit.
class OfficeConnection
{
public:
    // Reaches the office listening on the options' pipe, or starts one and
    // waits for it at most the options' start timeout. Throws OfficeError.
    static OfficeConnection open(const OfficeStartOptions &options);

    // The office listening on the pipe, or nothing when none answers there.
    // Throws OfficeError for anything but an absent listener, also when the
    // office takes longer than the answer timeout to answer.
    static std::optional<OfficeConnection>
    tryConnect(const std::string &pipeName,
               std::chrono::milliseconds answerTimeout = OfficeStartOptions::standardAnswerTimeout);

    const css::uno::Reference<css::frame::XDesktop2> &desktop() const { return m_desktop; }

    // Runs calls into the office. When the office leaves one unanswered for
    // longer than the answer timeout, the connection is dropped, the call
    // fails with what a disposed bridge throws, and so does every later call
    // on this connection.
    template <typename Calls> decltype(auto) callOffice(Calls &&calls) const
    {
        const OfficeAnswerWatch::Wait wait(*m_answerWatch);
        return calls();
    }

    // Whether the connection was dropped because the office stopped
    // answering.
    bool stoppedAnswering() const { return m_answerWatch->gaveUp(); }

    // What the user is told when the office stopped answering.
    OfficeNoAnswerError noAnswerError() const;

    // Whether the office still answers on this connection.
    bool isAlive() const;

    // Where the office makes the named pipe: in /tmp, under a name carrying
    // the user's id.
    static std::string pipePath(const std::string &pipeName);

private:
    OfficeConnection(std::shared_ptr<OfficeAnswerWatch> answerWatch,
                     css::uno::Reference<css::uno::XComponentContext> context,
                     css::uno::Reference<css::frame::XDesktop2> desktop);

    static std::optional<OfficeConnection> connect(const std::string &pipeName,
                                                   std::chrono::milliseconds answerTimeout,
                                                   std::chrono::milliseconds firstAnswerTimeout);

    std::shared_ptr<OfficeAnswerWatch> m_answerWatch;
    // The office's component context, kept as long as the connection.
    css::uno::Reference<css::uno::XComponentContext> m_context;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;
};

} // namespace zask
