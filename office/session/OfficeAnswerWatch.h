// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <com/sun/star/lang/XComponent.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zask {

// Gives up on an office that has stopped answering. A call into the office
// blocks its thread until the answer comes, and nothing on that thread can end
// the wait; so a thread of this watch disposes the bridge to the office once a
// call has waited longer than the bound, which makes the pending call fail
// with a disposed bridge. From then on every call on the bridge fails at once.
class OfficeAnswerWatch
{
public:
    OfficeAnswerWatch(css::uno::Reference<css::lang::XComponent> bridge,
                      std::chrono::milliseconds bound);
    ~OfficeAnswerWatch();
    OfficeAnswerWatch(const OfficeAnswerWatch &) = delete;
    OfficeAnswerWatch &operator=(const OfficeAnswerWatch &) = delete;

    // The time of one call into the office, from its start to its answer;
    // nested waits count from the outermost one. A wait may be given a bound
    // of its own, as the first calls into a starting office are.
    class Wait
    {
    public:
        explicit Wait(OfficeAnswerWatch &watch);
        Wait(OfficeAnswerWatch &watch, std::chrono::milliseconds bound);
        ~Wait();
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;

    private:
        OfficeAnswerWatch &m_watch;
    };

    // Whether the watch gave up on the office and disposed the bridge.
    bool gaveUp() const;

    std::chrono::milliseconds bound() const { return m_bound; }

private:
    void beginWait(std::chrono::milliseconds bound);
    void endWait();
    void watchWaits();

    css::uno::Reference<css::lang::XComponent> m_bridge;
    const std::chrono::milliseconds m_bound;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waits = 0;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_gaveUp = false;
    bool m_ending = false;
    // Started with the first wait: a connection that is only kept makes no
    // thread.
    std::thread m_thread;
};

} // namespace zask
