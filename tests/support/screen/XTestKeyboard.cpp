// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "XTestKeyboard.h"

#include "platform/MonotonicClock.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace zask::test {

namespace {

// Feeds key, button and pointer events into the X server over one connection, which the
// constructor opens and the destructor closes. Key presses and releases share one path, which also
// takes the times around the request. Each sending method ends with XSync, so the server has
// processed the event on return, though the program under test may not have handled it yet.
Display *display(void *handle)
{
    return static_cast<Display *>(handle);
}

} // namespace

XTestKeyboard::XTestKeyboard()
{
    Display *connection = XOpenDisplay(nullptr);
    if (!connection)
        throw std::runtime_error("cannot open the X display named by DISPLAY");
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection, &eventBase, &errorBase, &major, &minor)) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here.
        XCloseDisplay(connection);
        throw std::runtime_error("the X server has no XTest extension");
    }
    m_display = connection;
}

XTestKeyboard::~XTestKeyboard()
{
    XCloseDisplay(display(m_display));
}

XTestKeyboard::Sent XTestKeyboard::press(unsigned long keysym)
{
    return send(keysym, true);
}

XTestKeyboard::Sent XTestKeyboard::release(unsigned long keysym)
{
    return send(keysym, false);
}

XTestKeyboard::Sent XTestKeyboard::send(unsigned long keysym, bool down)
{
    Display *connection = display(m_display);
    // A keycode names a key without its modifiers, so a shifted keysym presses the bare key.
    const KeyCode code = XKeysymToKeycode(connection, KeySym(keysym));
    if (code == 0)
        throw std::runtime_error("the keyboard map has no key for the keysym");
    // The request is only queued here; it leaves with the flush.
    XTestFakeKeyEvent(connection, code, down ? True : False, CurrentTime);
    Sent sent{};
    // Taken before XFlush, so the way to the server lies between the two times; XSync returns only
    // after the server's reply.
    sent.flushedNs = monotonicNs();
    XFlush(connection);
    XSync(connection, False);
    sent.processedNs = monotonicNs();
    return sent;
}

void XTestKeyboard::movePointerTo(int x, int y)
{
    Display *connection = display(m_display);
    // The position is absolute on the default screen. The last argument is a delay, and
    // CurrentTime is 0, so there is none.
    XTestFakeMotionEvent(connection, DefaultScreen(connection), x, y, CurrentTime);
    XSync(connection, False);
}

void XTestKeyboard::clickButton(unsigned int button)
{
    Display *connection = display(m_display);
    XTestFakeButtonEvent(connection, button, True, CurrentTime);
    XTestFakeButtonEvent(connection, button, False, CurrentTime);
    XSync(connection, False);
}

} // namespace zask::test
