// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace zask::bench {

// While recording, stamps every event the application delivers, with its
// receiver, so a trial's timeline shows where the time between two moments
// went. It watches the application only while recording, so an untraced
// trial's events pass no filter.
class EventTrace : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        std::int64_t atNs;
        int type;
        const char *receiverClass;
        QString receiverName;
    };

    void start();
    void stop();

    // One line per event, times in ms from `originNs`.
    void print(std::int64_t originNs) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<Entry> m_entries;
};

} // namespace zask::bench
