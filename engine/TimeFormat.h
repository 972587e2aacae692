// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ReactionResult.h"

#include <QChar>
#include <QString>

namespace zask {

// "%1.3f sec" of the reaction time in seconds: a minus sign straight before the
// first digit for a false start, at least one digit before the separator,
// exactly three after it and no grouping. Built from the integer milliseconds,
// so it is exact and independent of the C library's locale.
QString formatReactionTime(const ReactionResult &result, QChar decimalSeparator);

} // namespace zask
