// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ServerStamps.h"

#include "outside/OutsideContract.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace zask::bench {

namespace {

Display *display(void *handle)
{
    return static_cast<Display *>(handle);
}

} // namespace

ServerStamps::ServerStamps(unsigned long window)
{
    Display *connection = XOpenDisplay(nullptr);
    if (!connection)
        throw std::runtime_error("cannot open the X display named by DISPLAY");
    m_display = connection;
    m_atom = XInternAtom(connection, outside::DrawingStampProperty, False);
    // Key presses, unlike button presses, may be selected by any number of
    // clients: this one hears them beside the program.
    XSelectInput(connection, Window(window), KeyPressMask | PropertyChangeMask);
    XSync(connection, False);
}

ServerStamps::~ServerStamps()
{
    if (m_display)
        XCloseDisplay(display(m_display));
}

ServerStamps::Heard ServerStamps::take()
{
    Display *connection = display(m_display);
    Heard heard;
    XSync(connection, False);
    while (XPending(connection)) {
        XEvent event;
        XNextEvent(connection, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == Atom(m_atom) &&
            event.xproperty.state == PropertyNewValue)
            heard.drawing = std::uint32_t(event.xproperty.time);
        else if (event.type == KeyPress)
            heard.press = std::uint32_t(event.xkey.time);
    }
    return heard;
}

} // namespace zask::bench
