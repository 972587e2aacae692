// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowAccessible.h"

#include "TrialAnnouncer.h"

#include <QWidget>

namespace zask {

// Adds one accessible child to the window, after those the base class lists: the interface of the
// TrialAnnouncer directly beneath it. The announcer is a plain QObject, not a widget, so it has to
// be added by hand. Count, lookup and index each ask announcement() afresh and so agree on its
// place.
WindowAccessible::WindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window)
{
}

QAccessibleInterface *WindowAccessible::announcement() const
{
    auto *announcer = widget()->findChild<TrialAnnouncer *>(QString(), Qt::FindDirectChildrenOnly);
    return announcer ? QAccessible::queryAccessibleInterface(announcer) : nullptr;
}

int WindowAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + (announcement() ? 1 : 0);
}

QAccessibleInterface *WindowAccessible::child(int index) const
{
    const int components = QAccessibleWidget::childCount();
    // With three base children the announcer is index 3; without an announcer this gives null.
    if (index == components)
        return announcement();
    return QAccessibleWidget::child(index);
}

int WindowAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (child && child == announcement())
        return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
}

} // namespace zask
