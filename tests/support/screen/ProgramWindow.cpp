// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace zask::test {

namespace {

Display *openDisplay()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open the X display named by DISPLAY");
    return display;
}

std::optional<ProgramWindow> findWindowOf(Display *display, pid_t pid)
{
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
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &value) == Success &&
            value && items == 1 && format == 32 &&
            pid_t(*reinterpret_cast<unsigned long *>(value)) == pid) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable && !attributes.override_redirect)
                found = ProgramWindow{children[i], attributes.x, attributes.y, attributes.width,
                                      attributes.height};
        }
        if (value)
            XFree(value);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

std::optional<ProgramWindow> ProgramWindow::find(pid_t pid)
{
    Display *display = openDisplay();
    const std::optional<ProgramWindow> found = findWindowOf(display, pid);
    XCloseDisplay(display);
    return found;
}

std::optional<ProgramWindow> ProgramWindow::waitFor(pid_t pid, std::int64_t timeoutNs)
{
    Display *display = openDisplay();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(timeoutNs);
    std::optional<ProgramWindow> found = findWindowOf(display, pid);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        found = findWindowOf(display, pid);
    }
    XCloseDisplay(display);
    return found;
}

} // namespace zask::test
