// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrialAnnouncer.h"

#include "TargetShape.h"

#include <QAccessible>
#include <QMetaObject>

namespace zask {

TrialAnnouncer::TrialAnnouncer(QObject &window) : QObject(&window)
{
    setObjectName(QStringLiteral("Announcer"));
}

void TrialAnnouncer::say(const QString &text)
{
    if (text.isEmpty())
        return;
    // Arming writes the same text to the panel and the line; it is said once.
    if (m_pending.isEmpty() || m_pending.constLast() != text)
        m_pending.append(text);
    queueFlush();
}

void TrialAnnouncer::targetDrawn(TargetShape &target)
{
    m_target = &target;
    queueFlush();
}

void TrialAnnouncer::queueFlush()
{
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(this, &TrialAnnouncer::flush, Qt::QueuedConnection);
}

void TrialAnnouncer::flush()
{
    m_flushQueued = false;
    if (m_target && m_target->isShown() != m_targetAnnouncedShown) {
        m_targetAnnouncedShown = m_target->isShown();
        QAccessibleEvent change(m_target.data(), m_targetAnnouncedShown ? QAccessible::ObjectShow
                                                                        : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&change);
    }
    if (m_pending.isEmpty())
        return;
    m_announcement = m_pending.join(QLatin1Char('\n'));
    m_pending.clear();
    m_announced = true;
    // Qt 6.4 has no announcement event (QAccessibleAnnouncementEvent came with
    // 6.8). What Orca speaks of its own accord is a notification coming up:
    // on "showing" it reads the notification's name, whether or not anything
    // has the focus. So the name is set first and then the notification is
    // shown, once for every announcement; it is never hidden, as Orca would
    // speak the hiding too.
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace zask
