// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StatusBar.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QSizeGrip>
#include <qdrawutil.h>

#include <algorithm>

namespace zask {

namespace {
// Paints a two-panel status bar by hand and keeps a size grip in its bottom right corner.
// setPanelText stores a text, repaints that panel and then signals the change; paintEvent draws
// both panels from the stored texts. Both take their rectangles from panelRect, so the area
// repainted is the area drawn.
constexpr int PanelGap = 2;
constexpr int PanelTop = 2;
constexpr int TextPadding = 2;
} // namespace

StatusBar::StatusBar(QWidget *parent) : QWidget(parent), m_sizeGrip(new QSizeGrip(this))
{
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The bar is not a QStatusBar, so the desktop's status-bar font is not
    // picked for it on its own.
    setFont(QApplication::font("QStatusBar"));
}

void StatusBar::setPanelText(Panel panel, const QString &text)
{
    // An unchanged text causes neither a repaint nor a signal.
    if (m_texts.at(panel) == text)
        return;
    m_texts.at(panel) = text;
    update(panelRect(panel));
    Q_EMIT panelTextChanged(panel);
}

QRect StatusBar::panelRect(Panel panel) const
{
    // The gap comes off the time panel: it is 98 wide and the message panel starts at 100.
    if (panel == TimePanel)
        return {0, PanelTop, TimePanelWidth - PanelGap, height() - PanelTop};
    // isHidden() rather than isVisible(): a grip whose bar is not yet shown still takes its room.
    const int right = !m_sizeGrip->isHidden() ? m_sizeGrip->x() : width();
    return {TimePanelWidth, PanelTop, std::max(0, right - TimePanelWidth), height() - PanelTop};
}

QSize StatusBar::sizeHint() const
{
    // A font 15 high just fits the design height of 19; one 20 high raises the bar to 24.
    return {TimePanelWidth, std::max<int>(DesignHeight, fontMetrics().height() + 2 * PanelTop)};
}

void StatusBar::resizeEvent(QResizeEvent *)
{
    const QSize grip = m_sizeGrip->sizeHint().boundedTo(size());
    m_sizeGrip->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(),
                            grip.height());
}

void StatusBar::changeEvent(QEvent *event)
{
    // The font was set explicitly, so it has to be fetched again when the application's fonts
    // change.
    if (event->type() == QEvent::ApplicationFontChange)
        setFont(QApplication::font("QStatusBar"));
    QWidget::changeEvent(event);
}

void StatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ButtonText));
    const auto drawPanel = [&](Panel panel, Qt::Alignment alignment) {
        const QRect frame = panelRect(panel);
        if (frame.width() <= 0)
            return;
        qDrawShadePanel(&painter, frame, palette(), true, 1);
        const QRect inside = frame.adjusted(TextPadding, 1, -TextPadding, -1);
        // Restoring afterwards lifts the clip, which would otherwise cut off the next panel's
        // drawing.
        painter.save();
        painter.setClipRect(inside);
        painter.drawText(inside, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_texts.at(panel));
        painter.restore();
    };
    drawPanel(TimePanel, Qt::AlignHCenter);
    drawPanel(MessagePanel, Qt::AlignLeft);
}

} // namespace zask
