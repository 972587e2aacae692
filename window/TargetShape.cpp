// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TargetShape.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace zask {

// No background of its own: the corners outside the disc show whatever lies
// beneath.
TargetShape::TargetShape(QWidget *parent) : QWidget(parent) {}

void TargetShape::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    update();
}

void TargetShape::paintEvent(QPaintEvent *)
{
    const int diameter = std::min(width(), height());
    if (!m_shown || diameter <= 0)
        return;
    QPainter painter(this);
    // Hard edges on purpose: the disc must come up in as few cycles as
    // possible, and its rim stays one crisp pixel wide.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    // The target's yellow is a fixed colour, not part of any colour scheme.
    painter.setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
    // An aliased outline covers its rectangle plus one pixel, so the disc
    // spans exactly `diameter` pixels.
    const QRect square((width() - diameter) / 2, (height() - diameter) / 2, diameter - 1,
                       diameter - 1);
    painter.drawEllipse(square);
}

} // namespace zask
