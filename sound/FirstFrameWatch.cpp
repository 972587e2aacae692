// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FirstFrameWatch.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace zask {

FirstFrameWatch::FirstFrameWatch(QWidget &window, std::function<void()> then)
    : m_then(std::move(then))
{
    window.installEventFilter(this);
}

bool FirstFrameWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // The frame painted now goes out to the window system when the paint
        // is done, before the event loop turns again.
        QMetaObject::invokeMethod(
            this, [this] { m_then(); }, Qt::QueuedConnection);
    }
    return false;
}

} // namespace zask
