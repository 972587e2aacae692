// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EventTrace.h"

#include "MonotonicClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>

#include <cstdio>

namespace zask::bench {

// Records the application's events through a filter on the application object and prints them
// later as a timeline. start() drops the earlier entries before installing the filter,
// eventFilter() appends one entry per event, and stop() removes the filter but keeps the entries,
// so print() can follow it.
void EventTrace::start()
{
    m_entries.clear();
    m_entries.reserve(256);
    QCoreApplication::instance()->installEventFilter(this);
}

void EventTrace::stop()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool EventTrace::eventFilter(QObject *watched, QEvent *event)
{
    // Nothing is formatted here: the trace must not slow what it watches.
    m_entries.push_back({monotonicNs(), int(event->type()), watched->metaObject()->className(),
                         watched->objectName()});
    // False lets the event go on to its receiver; true would swallow it.
    return false;
}

void EventTrace::print(std::int64_t originNs) const
{
    const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    for (const Entry &entry : m_entries) {
        const char *name = types.valueToKey(entry.type);
        std::fprintf(stderr, "    %+8.3f ms  %-24s %s %s\n", nsToMs(entry.atNs - originNs),
                     name ? name : "?", entry.receiverClass, qPrintable(entry.receiverName));
    }
}

} // namespace zask::bench
