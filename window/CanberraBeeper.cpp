// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CanberraBeeper.h"

#include <QApplication>
#include <QMetaObject>

#include <canberra.h>

namespace zask {

namespace {

// Beeps piling up faster than they can be played are merged; a few in a row
// still say "more than once".
constexpr int MaximumPending = 3;

// The freedesktop sound theme's name for the window system's alert.
constexpr const char *AlertSound = "bell-window-system";

void ringWindowSystemBell()
{
    // QApplication::beep() talks to the window system and so belongs on the
    // main thread; it is only asked for from here.
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void onPlayFinished(ca_context *, uint32_t, int error, void *)
{
    if (error != CA_SUCCESS && error != CA_ERROR_CANCELED && error != CA_ERROR_DESTROYED)
        ringWindowSystemBell();
}

ca_context *openSoundContext()
{
    ca_context *context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS)
        return nullptr;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Zask", CA_PROP_APPLICATION_ID,
                            ZASK_APPLICATION_ID, nullptr);
    if (ca_context_open(context) != CA_SUCCESS) {
        ca_context_destroy(context);
        return nullptr;
    }
    return context;
}

bool playAlert(ca_context *context)
{
    ca_proplist *properties = nullptr;
    if (ca_proplist_create(&properties) != CA_SUCCESS)
        return false;
    ca_proplist_sets(properties, CA_PROP_EVENT_ID, AlertSound);
    ca_proplist_sets(properties, CA_PROP_EVENT_DESCRIPTION, "False start");
    ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "permanent");
    const int result = ca_context_play_full(context, 0, properties, onPlayFinished, nullptr);
    ca_proplist_destroy(properties);
    return result == CA_SUCCESS;
}

} // namespace

CanberraBeeper::CanberraBeeper() : m_player([this] { playRequests(); }) {}

CanberraBeeper::~CanberraBeeper()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_player.join();
}

void CanberraBeeper::beep()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pending < MaximumPending)
            ++m_pending;
    }
    m_wake.notify_one();
}

void CanberraBeeper::playRequests()
{
    ca_context *context = openSoundContext();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_pending > 0; });
        if (m_stopping)
            break;
        --m_pending;
        lock.unlock();
        if (!context || !playAlert(context))
            ringWindowSystemBell();
        lock.lock();
    }
    lock.unlock();
    if (context)
        ca_context_destroy(context);
}

} // namespace zask
