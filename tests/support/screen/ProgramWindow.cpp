// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdexcept>

namespace zask::test {

namespace {

Display *openDisplay()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open the X display named by DISPLAY");
    return display;
}

bool hasPid(Display *display, Window window, Atom pidAtom, pid_t pid)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *value = nullptr;
    const bool has = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                        &format, &items, &after, &value) == Success &&
                     value && items == 1 && format == 32 &&
                     pid_t(*reinterpret_cast<unsigned long *>(value)) == pid;
    if (value)
        XFree(value);
    return has;
}

// A window manager puts each top-level window into a frame of its own, and
// some into a wrapper inside that, so the program's window is looked for
// below the root's children too; its place is then taken on the root.
std::optional<ProgramWindow> findBelow(Display *display, Window parentWindow, Atom pidAtom,
                                       pid_t pid, int depth)
{
    std::optional<ProgramWindow> found;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (!hasPid(display, children[i], pidAtom, pid))
            continue;
        XWindowAttributes attributes;
        int x = 0, y = 0;
        Window child = 0;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && !attributes.override_redirect &&
            XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child))
            found = ProgramWindow{children[i], x, y, attributes.width, attributes.height};
    }
    for (unsigned int i = 0; i < count && !found && depth > 1; ++i)
        found = findBelow(display, children[i], pidAtom, pid, depth - 1);
    if (children)
        XFree(children);
    return found;
}

// Windows of a window manager come and go while they are read; the error
// of one that went says only that it is not the program's.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

std::optional<ProgramWindow> findWindowOf(Display *display, pid_t pid)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return std::nullopt;
    const auto previous = XSetErrorHandler(ignoreError);
    // The root's children, frames and their wrappers.
    std::optional<ProgramWindow> found =
        findBelow(display, DefaultRootWindow(display), pidAtom, pid, 3);
    XSync(display, False);
    XSetErrorHandler(previous);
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

} // namespace zask::test
