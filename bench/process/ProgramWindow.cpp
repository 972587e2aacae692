// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramWindow.h"

#include "bench/common/MonotonicClock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdexcept>

namespace zask::bench {

namespace {

// Finds a process's main window by walking the root window's direct children and taking the first
// viewable one whose _NET_WM_PID matches. waitFor repeats that search every 10 ms on an X
// connection of its own until it succeeds or time runs out, and then gives an empty optional.
std::optional<ProgramWindow> findWindowOf(Display *display, pid_t pid)
{
    // With only-if-exists True this is None until some client has created the atom, so it is
    // looked up again on every search.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    std::optional<ProgramWindow> found;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (pidAtom == None ||
        !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *value = nullptr;
        // Xlib hands back format 32 data as an array of unsigned long, even where long has 64
        // bits, which is why the value is read through that type.
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &value) == Success &&
            value && items == 1 && format == 32 &&
            pid_t(*reinterpret_cast<unsigned long *>(value)) == pid) {
            XWindowAttributes attributes;
            // Tool tips and boxes are override-redirect windows of the same
            // process; the main window is the one the program manages itself.
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable && !attributes.override_redirect)
                found = ProgramWindow{children[i], attributes.x, attributes.y, attributes.width,
                                      attributes.height};
        }
        // The property's memory is the caller's to free whether or not it matched.
        if (value)
            XFree(value);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

std::optional<ProgramWindow> ProgramWindow::waitFor(pid_t pid, std::int64_t timeoutNs)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open the X display named by DISPLAY");
    const std::int64_t deadline = monotonicNs() + timeoutNs;
    // Searching once before the loop means that even a timeout of zero finds a window that is
    // already up.
    std::optional<ProgramWindow> found = findWindowOf(display, pid);
    while (!found && monotonicNs() < deadline) {
        sleepForNs(10 * Millisecond);
        found = findWindowOf(display, pid);
    }
    XCloseDisplay(display);
    return found;
}

} // namespace zask::bench
