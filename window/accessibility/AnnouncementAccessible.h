// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "LeafAccessible.h"
#include <QPointer>

namespace zask {

class TrialAnnouncer;

// One of the window's announcements as a screen reader sees it: a
// notification, a child of the window, named by what it said. It reads as
// shown while it is the latest one (see TrialAnnouncer).
class AnnouncementAccessible : public LeafAccessible
{
public:
    AnnouncementAccessible(TrialAnnouncer &announcer, int index);

    bool isValid() const override { return !m_announcer.isNull(); }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;

private:
    const QWidget *windowWidget() const;

    QPointer<TrialAnnouncer> m_announcer;
    int m_index;
};

} // namespace zask
