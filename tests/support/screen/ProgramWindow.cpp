// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdexcept>

namespace zask::test {

std::optional<ProgramWindow> ProgramWindow::find(pid_t pid)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open the X display named by DISPLAY");
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    std::optional<ProgramWindow> found;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (pidAtom != None &&
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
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
                    attributes.map_state == IsViewable)
                    found = ProgramWindow{children[i], attributes.x, attributes.y, attributes.width,
                                          attributes.height};
            }
            if (value)
                XFree(value);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

} // namespace zask::test
