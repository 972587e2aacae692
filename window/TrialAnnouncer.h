// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace zask {

class TargetShape;

// Tells assistive technology what the trial says while it happens: the texts
// of the message panel and of the shown message line, and the target coming
// up and going. A screen reader follows only the object with the keyboard
// focus, which no component of this window takes, so the texts are given to a
// notification of the window's own (see AnnouncementAccessible).
//
// Nothing is sent from inside the handler that changes the window: what one
// handler says is gathered and sent as one announcement once the event loop
// has it back. So no accessibility traffic comes between the start tick and
// the target's drawing, nor between a press and its stop tick, nor ahead of a
// false start's beep. With no assistive technology about, Qt drops the
// updates unsent.
class TrialAnnouncer : public QObject
{
    Q_OBJECT

public:
    explicit TrialAnnouncer(QObject &window);

    void say(const QString &text);
    // The target has been drawn as it now is.
    void targetDrawn(TargetShape &target);

    // The last announcement; its lines are the texts of one handler, in order.
    QString announcement() const { return m_announcement; }
    bool hasAnnounced() const { return m_announced; }

private:
    void queueFlush();
    void flush();

    QStringList m_pending;
    QPointer<TargetShape> m_target;
    bool m_targetAnnouncedShown = false;
    bool m_flushQueued = false;
    QString m_announcement;
    bool m_announced = false;
};

} // namespace zask
