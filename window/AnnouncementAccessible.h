// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace zask {

class TrialAnnouncer;

// One of the window's announcements as a screen reader sees it: a
// notification, a child of the window, named by what it said. It reads as
// shown while it is the latest one (see TrialAnnouncer).
class AnnouncementAccessible : public QAccessibleInterface
{
public:
    AnnouncementAccessible(TrialAnnouncer &announcer, int index);

    bool isValid() const override { return !m_announcer.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;

private:
    const QWidget *windowWidget() const;

    QPointer<TrialAnnouncer> m_announcer;
    int m_index;
};

} // namespace zask
