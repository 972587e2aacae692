// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AnnouncementAccessible.h"

#include "TrialAnnouncer.h"

#include <QWidget>

namespace zask {

// Presents one of the announcer's numbered texts as a childless object, with its window, parent
// and place borrowed from the widget that owns the announcer. The text is not kept here but
// fetched by index at each call, so the name changes when the announcer uses that index again. The
// announcer is held weakly: once it is gone, the answers turn empty, null or invisible.
AnnouncementAccessible::AnnouncementAccessible(TrialAnnouncer &announcer, int index)
    : m_announcer(&announcer), m_index(index)
{
}

const QWidget *AnnouncementAccessible::windowWidget() const
{
    return m_announcer ? qobject_cast<const QWidget *>(m_announcer->parent()) : nullptr;
}

QWindow *AnnouncementAccessible::window() const
{
    const QWidget *window = windowWidget();
    return window ? window->windowHandle() : nullptr;
}

QAccessibleInterface *AnnouncementAccessible::parent() const
{
    return m_announcer ? QAccessible::queryAccessibleInterface(m_announcer->parent()) : nullptr;
}

QString AnnouncementAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && m_announcer)
        return m_announcer->notificationText(m_index);
    return {};
}

QAccessible::State AnnouncementAccessible::state() const
{
    QAccessible::State state;
    const QWidget *window = windowWidget();
    // If the latest index is 2, only object 2 can read as visible, and only while the window is.
    state.invisible =
        !m_announcer || !m_announcer->isLatest(m_index) || !window || !window->isVisible();
    return state;
}

// It is not drawn; a reader that looks where it is finds the window.
QRect AnnouncementAccessible::rect() const
{
    if (const QWidget *window = windowWidget())
        return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    return {};
}

} // namespace zask
