#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace zask::bench {

// While recording, stamps every event the application delivers, with its
// receiver, so a trial's timeline shows where the time between two moments
// went.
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

    // Installs itself on the application.
    EventTrace();

    void start();
    void stop() { m_recording = false; }
    const std::vector<Entry> &entries() const { return m_entries; }

    // One line per event, times in ms from `originNs`.
    void print(std::int64_t originNs) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<Entry> m_entries;
    bool m_recording = false;
};

} // namespace zask::bench
