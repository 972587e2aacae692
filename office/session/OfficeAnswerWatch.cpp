// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OfficeAnswerWatch.h"

#include <com/sun/star/uno/Exception.hpp>

namespace zask {

// Bounds how long a call into the office may wait. Wait objects count the pending calls, the first
// one sets the deadline and starts the thread if needed, and the thread disposes the bridge when
// that deadline passes with a call still pending. One mutex guards the changing state, and the
// destructor ends and joins the thread.
OfficeAnswerWatch::OfficeAnswerWatch(css::uno::Reference<css::lang::XComponent> bridge,
                                     std::chrono::milliseconds bound)
    : m_bridge(std::move(bridge)), m_bound(bound)
{
}

OfficeAnswerWatch::~OfficeAnswerWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

OfficeAnswerWatch::Wait::Wait(OfficeAnswerWatch &watch) : Wait(watch, watch.m_bound) {}

OfficeAnswerWatch::Wait::Wait(OfficeAnswerWatch &watch, std::chrono::milliseconds bound)
    : m_watch(watch)
{
    m_watch.beginWait(bound);
}

OfficeAnswerWatch::Wait::~Wait()
{
    m_watch.endWait();
}

bool OfficeAnswerWatch::gaveUp() const
{
    std::lock_guard lock(m_mutex);
    return m_gaveUp;
}

void OfficeAnswerWatch::beginWait(std::chrono::milliseconds bound)
{
    std::lock_guard lock(m_mutex);
    if (m_waits == 0) {
        if (!m_thread.joinable())
            m_thread = std::thread(&OfficeAnswerWatch::watchWaits, this);
        m_deadline = std::chrono::steady_clock::now() + bound;
        m_changed.notify_one();
    }
    ++m_waits;
}

void OfficeAnswerWatch::endWait()
{
    std::lock_guard lock(m_mutex);
    --m_waits;
}

void OfficeAnswerWatch::watchWaits()
{
    std::unique_lock lock(m_mutex);
    while (!m_ending && !m_gaveUp) {
        if (m_waits == 0) {
            m_changed.wait(lock);
            continue;
        }
        const auto deadline = m_deadline;
        // endWait notifies nobody, so after a quick call this sleeps on until a new outermost wait
        // moves the deadline. With a bound of 10 s, a call from 0 s to 1 s and another at 4 s move
        // it from 10 s to 14 s.
        m_changed.wait_until(lock, deadline, [&] { return m_ending || m_deadline != deadline; });
        if (m_ending || m_deadline != deadline || m_waits == 0)
            continue;
        m_gaveUp = true;
        // Unlocked because the call that the dispose makes fail runs endWait, which needs this
        // mutex.
        lock.unlock();
        try {
            m_bridge->dispose();
        } catch (const css::uno::Exception &) {
            // A bridge that cannot be disposed is already gone.
        }
        lock.lock();
    }
}

} // namespace zask
