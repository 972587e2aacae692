// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "outside/OutsideContract.h"

#include <QLoggingCategory>

namespace zask {

// Where the trial's time stamps come from, and why one was refused; off
// unless QT_LOGGING_RULES holds outside::TimingRule. The lines read from
// outside take their formats from there.
Q_DECLARE_LOGGING_CATEGORY(lcTiming)

} // namespace zask
