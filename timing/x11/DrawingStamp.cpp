// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DrawingStamp.h"

#include "outside/OutsideContract.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zask {

DrawingStamp::DrawingStamp(QWidget &window) : m_window(window)
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    // One round trip, once, while the window is being built.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(
        connection, 0, std::strlen(outside::DrawingStampProperty), outside::DrawingStampProperty);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return;
    m_atom = reply->atom;
    std::free(reply);
    m_connection = connection;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DrawingStamp::~DrawingStamp()
{
    if (m_connection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool DrawingStamp::request()
{
    const WId window = m_window.internalWinId();
    if (!m_connection || !window)
        return false;
    // An empty value: only the notification matters. Qt flushes its
    // connection once the drawing is queued, and this leaves with it; should
    // the drawing wait on the server first, this leaves earlier, and the
    // stamp is only the earlier, never later than the drawing.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window), m_atom,
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    return true;
}

bool DrawingStamp::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
    if (notify->atom != m_atom || notify->window != xcb_window_t(m_window.internalWinId()) ||
        notify->state != XCB_PROPERTY_NEW_VALUE)
        return false;
    Q_EMIT stamped(notify->time);
    // Qt goes on to read the server's time off it, as off any notification.
    return false;
}

} // namespace zask
