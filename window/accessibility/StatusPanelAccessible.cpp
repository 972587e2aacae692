// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StatusPanelAccessible.h"

#include <QWidget>

namespace zask {

// Stands for one panel of the status bar, asking the bar for its text and rectangle at each call.
// The bar is held weakly; once it is gone, the text and rectangle are empty and the state is
// invisible.
StatusPanelAccessible::StatusPanelAccessible(StatusBar *statusBar, StatusBar::Panel panel)
    : m_statusBar(statusBar), m_panel(panel)
{
}

QWindow *StatusPanelAccessible::window() const
{
    if (const QWidget *window = m_statusBar ? m_statusBar->window() : nullptr)
        return window->windowHandle();
    return nullptr;
}

QAccessibleInterface *StatusPanelAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(m_statusBar.data());
}

QString StatusPanelAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return staticText();
    return {};
}

QString StatusPanelAccessible::staticText() const
{
    return m_statusBar ? m_statusBar->panelText(m_panel) : QString();
}

QRect StatusPanelAccessible::rect() const
{
    if (!m_statusBar)
        return {};
    const QRect panel = m_statusBar->panelRect(m_panel);
    // Only the corner needs mapping from the bar's coordinates to the screen's; the size is the
    // same in both.
    return QRect(m_statusBar->mapToGlobal(panel.topLeft()), panel.size());
}

QAccessible::State StatusPanelAccessible::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    // A panel left with no width is reported as invisible even while the bar itself is shown.
    state.invisible =
        !m_statusBar || !m_statusBar->isVisible() || m_statusBar->panelRect(m_panel).width() <= 0;
    return state;
}

void *StatusPanelAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The pointer handed out must be that of the text base, as the caller casts it back from void.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return nullptr;
}

} // namespace zask
