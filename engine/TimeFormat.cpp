// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimeFormat.h"

namespace zask {

QString formatReactionTime(const ReactionResult &result, QChar decimalSeparator)
{
    // Widened to 64 bits first, so that negating -2147483648 does not overflow.
    const qint64 signedMs = result.signedMilliseconds();
    const qint64 magnitude = signedMs < 0 ? -signedMs : signedMs;

    QString text;
    // The mark decides, not the value: a false start of 0 ms reads "-0.000 sec".
    if (result.isFalseStart())
        text += QLatin1Char('-');
    text += QString::number(magnitude / 1000);
    text += decimalSeparator;
    // Padded with zeros, or 1045 ms would read 1.45.
    text += QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    text += QLatin1String(" sec");
    return text;
}

} // namespace zask
