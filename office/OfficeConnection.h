#pragma once

#include "OfficeStartOptions.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <optional>
#include <string>

namespace zask {

// A live connection to a LibreOffice process over its named pipe. Copies
// share the connection; it ends when the last copy and every object reached
// through it are gone. The office itself is never asked to quit.
class OfficeConnection
{
public:
    // Reaches the office listening on the options' pipe, or starts one and
    // waits for it at most the options' start timeout. Throws OfficeError.
    static OfficeConnection open(const OfficeStartOptions &options);

    // The office listening on the pipe, or nothing when none answers there.
    // Throws OfficeError for anything but an absent listener.
    static std::optional<OfficeConnection> tryConnect(const std::string &pipeName);

    const css::uno::Reference<css::frame::XDesktop2> &desktop() const { return m_desktop; }

    // Whether the office still answers on this connection.
    bool isAlive() const;

    // Where the office makes the named pipe: in /tmp, under a name carrying
    // the user's id.
    static std::string pipePath(const std::string &pipeName);

private:
    OfficeConnection(css::uno::Reference<css::uno::XComponentContext> context,
                     css::uno::Reference<css::frame::XDesktop2> desktop);

    // The local runtime the bridge to the office lives in, kept as long as
    // the connection.
    css::uno::Reference<css::uno::XComponentContext> m_context;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;
};

} // namespace zask
