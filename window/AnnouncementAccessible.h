// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleObject>

namespace zask {

class TrialAnnouncer;

// The window's announcements as a screen reader sees them: a notification,
// a child of the window, named by what was said last. It is hidden until the
// first announcement.
class AnnouncementAccessible : public QAccessibleObject
{
public:
    explicit AnnouncementAccessible(TrialAnnouncer *announcer);

    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;
    QRect rect() const override;

private:
    TrialAnnouncer *announcer() const;
};

} // namespace zask
