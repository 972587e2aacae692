// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LocalUnoContext.h"

#include "OfficeError.h"
#include "UnoText.h"

#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <signal.h>

namespace zask {

namespace {

// The bridge writes to the office's pipe from this process's threads. When
// the office dies mid-export, such a write must fail as a lost connection
// rather than end the whole program by SIGPIPE, so an unhandled SIGPIPE is
// ignored from now on, as the office does for itself. A handler the program
// has installed is left alone.
void ignoreBrokenPipeSignal()
{
    struct sigaction current
    {
    };
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        !(current.sa_flags & SA_SIGINFO)) {
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, nullptr);
    }
}

css::uno::Reference<css::uno::XComponentContext> bootstrapContext()
{
    ignoreBrokenPipeSignal();
    const rtl::OUString programDir = unoText("file://" ZASK_OFFICE_PROGRAM_DIR);
    // unorc names the basic types only; the office API's types (documents,
    // sheets, cells) are in the type libraries beside it, which the bridge
    // needs to read what the office sends.
    rtl::Bootstrap::set(unoText("URE_MORE_TYPES"), "<" + programDir + "/types>*");
    try {
        return cppu::defaultBootstrap_InitialComponentContext(programDir + "/unorc");
    } catch (const css::uno::Exception &error) {
        throw OfficeError("The LibreOffice runtime cannot be loaded: " +
                          userMessage(error.Message));
    }
}

} // namespace

css::uno::Reference<css::uno::XComponentContext> localUnoContext()
{
    // A bootstrap that throws leaves the static unset, and the next call
    // tries again.
    static const css::uno::Reference<css::uno::XComponentContext> context = bootstrapContext();
    return context;
}

} // namespace zask
