// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrialAnnouncer.h"

#include "AnnouncementAccessible.h"
#include "window/TargetShape.h"

#include <QMetaObject>

namespace zask {

TrialAnnouncer::TrialAnnouncer(QObject &window) : QObject(&window)
{
    setObjectName(QStringLiteral("Announcer"));
    for (int index = 0; index < Notifications; ++index)
        m_notifications.at(index) =
            QAccessible::registerAccessibleInterface(new AnnouncementAccessible(*this, index));
}

TrialAnnouncer::~TrialAnnouncer()
{
    for (const QAccessible::Id id : m_notifications)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *TrialAnnouncer::notification(int index) const
{
    return QAccessible::accessibleInterface(m_notifications.at(index));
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
    m_latest = (m_latest + 1) % Notifications;
    m_texts.at(m_latest) = m_pending.join(QLatin1Char('\n'));
    m_pending.clear();
    QAccessibleInterface *latest = notification(m_latest);
    if (!latest)
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Readers speak an announcement as it comes, whatever has the focus.
    QAccessibleAnnouncementEvent announcement(latest, m_texts.at(m_latest));
    QAccessible::updateAccessibility(&announcement);
#else
    // Qt 6.4 has no announcement event. What Orca speaks of its own accord,
    // with nothing focused, is a notification whose showing changes: it reads
    // the notification's name. So the name is set and the notification shown,
    // once per announcement. The one shown before is not hidden, as Orca
    // speaks a hiding too; it only reads as invisible from now on.
    QAccessibleEvent renamed(latest, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(latest, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

} // namespace zask
