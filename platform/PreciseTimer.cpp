// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PreciseTimer.h"

#include "MonotonicClock.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace zask {

namespace {

constexpr qint64 NanosecondsPerSecond = 1'000'000'000;

} // namespace

PreciseTimer::PreciseTimer(QObject *parent) : QObject(parent) {}

PreciseTimer::~PreciseTimer()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PreciseTimer::start()
{
    if (m_fd < 0) {
        m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0)
            return false;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &PreciseTimer::expire);
    }
    m_deadlineNs = monotonicNs() + qint64(m_intervalMs) * 1'000'000;
    m_active = arm();
    return m_active;
}

void PreciseTimer::stop()
{
    m_active = false;
    // A one-shot use stops the timer from its own timeout, when the deadline
    // has been read and the kernel timer is spent already: no system call
    // then stands between the target's drawing and its flush.
    if (m_kernelArmed) {
        const itimerspec disarmed{};
        ::timerfd_settime(m_fd, 0, &disarmed, nullptr);
        m_kernelArmed = false;
    }
}

bool PreciseTimer::arm()
{
    itimerspec expiry{};
    expiry.it_value.tv_sec = time_t(m_deadlineNs / NanosecondsPerSecond);
    expiry.it_value.tv_nsec = long(m_deadlineNs % NanosecondsPerSecond);
    // An all-zero expiry would disarm the timer rather than fire it at once.
    if (expiry.it_value.tv_sec == 0 && expiry.it_value.tv_nsec == 0)
        expiry.it_value.tv_nsec = 1;
    m_kernelArmed = ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &expiry, nullptr) == 0;
    return m_kernelArmed;
}

void PreciseTimer::expire()
{
    std::uint64_t expirations = 0;
    ssize_t got = 0;
    do {
        got = ::read(m_fd, &expirations, sizeof expirations);
    } while (got < 0 && errno == EINTR);
    // A wake-up left over from a timer stopped or restarted since reads
    // nothing and is not an expiry.
    if (got != ssize_t(sizeof expirations))
        return;
    m_kernelArmed = false;
    if (!m_active)
        return;
    const qint64 intervalNs = qint64(m_intervalMs) * 1'000'000;
    const qint64 now = monotonicNs();
    // Periods missed while the program was held up are skipped, not fired in
    // a burst.
    m_deadlineNs = m_deadlineNs + intervalNs < now ? now + intervalNs : m_deadlineNs + intervalNs;
    const qint64 next = m_deadlineNs;
    Q_EMIT timeout();
    // The next period is set only after the timeout: a one-shot use stops the
    // timer from its timeout, and then no system call comes before the
    // handler nor after it. A restart from the timeout has set its own.
    if (m_active && m_deadlineNs == next)
        m_active = arm();
}

} // namespace zask
