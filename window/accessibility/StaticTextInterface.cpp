// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StaticTextInterface.h"

#include <QRect>

#include <algorithm>

namespace zask {

void StaticTextInterface::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString StaticTextInterface::text(int startOffset, int endOffset) const
{
    const QString whole = staticText();
    // A reader asks for the end as -1 as often as for the length.
    if (endOffset < 0 || endOffset > whole.size())
        endOffset = whole.size();
    startOffset = std::clamp(startOffset, 0, endOffset);
    return whole.mid(startOffset, endOffset - startOffset);
}

int StaticTextInterface::characterCount() const
{
    return staticText().size();
}

// Where each character lies is not kept: the texts are drawn whole, centred
// or clipped by their widgets, and a reader needs them to read, not to point.
QRect StaticTextInterface::characterRect(int) const
{
    return {};
}

int StaticTextInterface::offsetAtPoint(const QPoint &) const
{
    return -1;
}

// One run of plain text without attributes of its own.
QString StaticTextInterface::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace zask
