// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace zask {

// An interval timer that fires on time. The event loop's own timers wait in
// poll(), and the kernel lets a poll() timeout run late by about a thousandth
// of its length: 2 to 5 ms on a trial's delay. A timerfd expires on a
// high-resolution timer with an absolute deadline instead, so the delay the
// user waits is the delay that was drawn.
//
// It repeats like QTimer until stopped; each period counts from the deadline
// of the one before, not from when its timeout was handled.
class PreciseTimer : public QObject
{
    Q_OBJECT

public:
    explicit PreciseTimer(QObject *parent = nullptr);
    ~PreciseTimer() override;

    void setInterval(int milliseconds) { m_intervalMs = milliseconds; }
    int interval() const { return m_intervalMs; }

    // False when the system has no timer to give.
    bool start();
    void stop();
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void timeout();

private:
    void expire();
    bool arm();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_intervalMs = 0;
    qint64 m_deadlineNs = 0;
    bool m_active = false;
    // The timerfd holds a deadline that has not yet been read as expired.
    bool m_kernelArmed = false;
};

} // namespace zask
