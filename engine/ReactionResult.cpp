// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReactionResult.h"

namespace zask {

// Negation wraps modulo 2^32 like the tick arithmetic it comes from, so even
// the one value without a positive counterpart stays defined.
static qint32 wrappingNegate(qint32 value)
{
    return static_cast<qint32>(0u - static_cast<quint32>(value));
}

ReactionResult ReactionResult::measured(qint32 elapsedMilliseconds, bool falseStart)
{
    ReactionResult result;
    result.m_signedMilliseconds =
        falseStart ? wrappingNegate(elapsedMilliseconds) : elapsedMilliseconds;
    result.m_falseStart = falseStart;
    return result;
}

qint32 ReactionResult::absoluteMilliseconds() const
{
    return m_signedMilliseconds < 0 ? wrappingNegate(m_signedMilliseconds) : m_signedMilliseconds;
}

} // namespace zask
