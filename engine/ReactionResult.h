// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <vector>

namespace zask {

// One completed trial. The signed value follows the result table's rule: its
// magnitude is the reaction time in milliseconds and it is negative when the
// trial had a false start. A false start answered in 0 ms has no sign to carry
// the mark, so the mark is also kept on its own; without it such a trial would
// silently count as clean.
class ReactionResult
{
public:
    static ReactionResult measured(qint32 elapsedMilliseconds, bool falseStart);

    qint32 signedMilliseconds() const { return m_signedMilliseconds; }
    bool isFalseStart() const { return m_falseStart || m_signedMilliseconds < 0; }

    // The reaction time without its sign, as the spreadsheet gets it.
    qint32 absoluteMilliseconds() const;

    friend bool operator==(const ReactionResult &, const ReactionResult &) = default;

private:
    qint32 m_signedMilliseconds = 0;
    bool m_falseStart = false;
};

// The result table, oldest first.
using ResultList = std::vector<ReactionResult>;

} // namespace zask
