// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MainLoopWait.h"

#include <QTimer>

namespace zask::bench {

void MainLoopWait::release()
{
    QMetaObject::invokeMethod(
        &m_loop,
        [this] {
            m_released = true;
            m_loop.quit();
        },
        Qt::QueuedConnection);
}

bool MainLoopWait::run(int timeoutMs)
{
    m_released = false;
    QTimer guard;
    guard.setSingleShot(true);
    // Coarse: it only has to fire if something went wrong, and must not wake
    // the loop any earlier than it has to.
    guard.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&guard, &QTimer::timeout, &m_loop, [this] { m_loop.quit(); });
    guard.start(timeoutMs);
    m_loop.exec();
    return m_released;
}

void runEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace zask::bench
