// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

class QWidget;
struct xcb_connection_t;

namespace zask {

// Asks the X server for the time at which it begins to draw what the window
// draws next. The window changes a property of its own on itself, queued
// ahead of the drawing in the same flush; the server carries the change out
// just before it draws, and stamps the notification it sends back with its
// own clock. On Linux that clock is the monotonic one the trial's ticks come
// from. The notification is read off Qt's own connection to the server.
//
// Where the window is not on an X server (a Wayland session, the offscreen
// platform) nothing is asked and nothing comes.
class DrawingStamp : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit DrawingStamp(QWidget &window);
    ~DrawingStamp() override;

    // Queues the request; call it before the drawing is queued. Whether it
    // was asked: only then does a stamp come.
    bool request();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // The server's time, in milliseconds, of carrying out a request.
    void stamped(quint32 serverTick);

private:
    QWidget &m_window;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_atom = 0;
};

} // namespace zask
