/*
 * Sends fake keyboard and pointer events to the X server over a connection that the constructor
 * opens and the destructor closes. Each input method queues its events and then syncs, so calls
 * take effect in the order made.
 */
#include "XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace zask::test {

namespace {

Display *display(void *handle)
{
    return static_cast<Display *>(handle);
}

} // namespace

XTestInput::XTestInput()
{
    Display *connection = XOpenDisplay(nullptr);
    if (!connection)
        throw std::runtime_error("cannot open the X display named by DISPLAY");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection, &event, &error, &major, &minor)) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here.
        XCloseDisplay(connection);
        throw std::runtime_error("the X server has no XTest extension");
    }
    m_display = connection;
}

XTestInput::~XTestInput()
{
    XCloseDisplay(display(m_display));
}

void XTestInput::tapKey(unsigned long keysym)
{
    Display *connection = display(m_display);
    const KeyCode code = XKeysymToKeycode(connection, keysym);
    if (code == 0)
        throw std::runtime_error("the X server's keyboard has no key for this symbol");
    XTestFakeKeyEvent(connection, code, True, CurrentTime);
    XTestFakeKeyEvent(connection, code, False, CurrentTime);
    // Sends the queued press and release and waits until the server has processed them; without it
    // they could stay in Xlib's buffer.
    XSync(connection, False);
}

void XTestInput::movePointerTo(int x, int y)
{
    Display *connection = display(m_display);
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(connection, -1, x, y, CurrentTime);
    XSync(connection, False);
}

void XTestInput::clickButton(unsigned int button)
{
    Display *connection = display(m_display);
    XTestFakeButtonEvent(connection, button, True, CurrentTime);
    XTestFakeButtonEvent(connection, button, False, CurrentTime);
    XSync(connection, False);
}

} // namespace zask::test
