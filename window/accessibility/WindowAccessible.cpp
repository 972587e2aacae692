// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowAccessible.h"

#include "TrialAnnouncer.h"

#include <QWidget>

namespace zask {

// Lists the announcer's notifications after the window's own children in the accessible tree. The
// announcer is looked up among the window's direct children at each call, so the notifications are
// counted only while it exists. Counting, fetching and finding must agree on this order.
WindowAccessible::WindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window)
{
}

const TrialAnnouncer *WindowAccessible::announcer() const
{
    return widget()->findChild<TrialAnnouncer *>(QString(), Qt::FindDirectChildrenOnly);
}

int WindowAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + (announcer() ? TrialAnnouncer::Notifications : 0);
}

QAccessibleInterface *WindowAccessible::child(int index) const
{
    // With five children from the base class, index 7 is notification 2, and index 4 gives -1 and
    // goes to the base class.
    const int notification = index - QAccessibleWidget::childCount();
    if (notification < 0)
        return QAccessibleWidget::child(index);
    const TrialAnnouncer *announcements = announcer();
    if (!announcements || notification >= TrialAnnouncer::Notifications)
        return nullptr;
    return announcements->notification(notification);
}

int WindowAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // A null child skips the search, as it would equal a notification whose interface is gone.
    if (const TrialAnnouncer *announcements = child ? announcer() : nullptr) {
        for (int notification = 0; notification < TrialAnnouncer::Notifications; ++notification) {
            if (announcements->notification(notification) == child)
                return QAccessibleWidget::childCount() + notification;
        }
    }
    return QAccessibleWidget::indexOfChild(child);
}

} // namespace zask
