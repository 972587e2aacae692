// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AnnouncementAccessible.h"

#include "TrialAnnouncer.h"

#include <QWidget>

namespace zask {

// Presents an announcer to screen readers as a child of its parent window. The text and the shown
// state are asked of the announcer at each query, so nothing is stored here that could go stale.
AnnouncementAccessible::AnnouncementAccessible(TrialAnnouncer *announcer)
    : QAccessibleObject(announcer)
{
}

TrialAnnouncer *AnnouncementAccessible::announcer() const
{
    // Unchecked, but sound because the constructor accepts only a TrialAnnouncer.
    return static_cast<TrialAnnouncer *>(object());
}

QAccessibleInterface *AnnouncementAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(object()->parent());
}

QString AnnouncementAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return announcer()->announcement();
    return {};
}

QAccessible::State AnnouncementAccessible::state() const
{
    QAccessible::State state;
    const auto *window = qobject_cast<const QWidget *>(object()->parent());
    // Hidden until something has been announced, and also whenever the window is missing or not
    // visible itself.
    state.invisible = !announcer()->hasAnnounced() || !window || !window->isVisible();
    return state;
}

// It is not drawn; a reader that looks where it is finds the window.
QRect AnnouncementAccessible::rect() const
{
    if (const auto *window = qobject_cast<const QWidget *>(object()->parent()))
        return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    return {};
}

} // namespace zask
