// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LocalUnoContext.h"

#include "BrokenPipeSignal.h"
#include "OfficeError.h"
#include "UnoText.h"

#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

namespace zask {

namespace {

css::uno::Reference<css::uno::XComponentContext> bootstrapContext()
{
    BrokenPipeSignal::ignoreUnlessHandled();
    const rtl::OUString programDir = unoText("file://" ZASK_OFFICE_PROGRAM_DIR);
    // unorc names only the basic types; the bridge needs the office API's
    // types beside it to read what the office sends.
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
