// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>

namespace zask {

class TargetShape;

// Tells assistive technology what the trial says while it happens: the texts
// of the message panel and of the shown message line, and the target coming
// up and going. A screen reader follows only the object with the keyboard
// focus, which no component of this window takes, so the texts are given to
// notifications of the window's own (see AnnouncementAccessible).
//
// Nothing is sent from inside the handler that changes the window: what one
// handler says is gathered and sent as one announcement once the event loop
// has it back. So no accessibility traffic of ours comes between the start
// tick and the target's drawing, nor between a press and its stop tick, nor
// ahead of a false start's beep. With no assistive technology about, Qt
// drops the updates unsent.
class TrialAnnouncer : public QObject
{
    Q_OBJECT

public:
    // A reader speaks a notification by reading its name when the event
    // comes, which can be well after it was sent; "Zask!" and the result a
    // quick reaction brings lie 100 ms apart. So the announcements take
    // turns among a few notifications, and each keeps its text until three
    // more have come.
    static constexpr int Notifications = 4;

    explicit TrialAnnouncer(QObject &window);
    ~TrialAnnouncer() override;

    void say(const QString &text);
    // The target has been drawn as it now is.
    void targetDrawn(TargetShape &target);

    // The notifications, in the order the window lists them; the lines of an
    // announcement are the texts of one handler, in order.
    QAccessibleInterface *notification(int index) const;
    QString notificationText(int index) const { return m_texts.at(index); }
    // Only the latest is shown; the others have been read out.
    bool isLatest(int index) const { return index == m_latest; }

private:
    void queueFlush();
    void flush();

    std::array<QAccessible::Id, Notifications> m_notifications{};
    std::array<QString, Notifications> m_texts;
    int m_latest = -1;
    QStringList m_pending;
    QPointer<TargetShape> m_target;
    bool m_targetAnnouncedShown = false;
    bool m_flushQueued = false;
};

} // namespace zask
