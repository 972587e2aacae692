// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimingLog.h"

namespace zask {

Q_LOGGING_CATEGORY(lcTiming, outside::TimingCategory, QtInfoMsg)

} // namespace zask
