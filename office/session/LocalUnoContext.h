// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <com/sun/star/uno/XComponentContext.hpp>

namespace zask {

// This process's own UNO runtime, bootstrapped once from the office's type
// libraries; it is what talks to the office over the pipe. Throws OfficeError
// when the runtime cannot be set up.
css::uno::Reference<css::uno::XComponentContext> localUnoContext();

} // namespace zask
