// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CompositingManager.h"

#include "bench/common/MonotonicClock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <regex>
#include <stdexcept>
#include <vector>

namespace zask::bench {

namespace {

struct Known
{
    const char *name;
    std::vector<std::string> command;
    std::vector<std::string> environment;
};

// mutter's settings come from GSettings, which would otherwise write to the
// user's dconf; the accessibility bridge would start a bus of its own for
// nothing the benchmark reads.
//
// kwin_x11 gets a session bus address that leads nowhere. On the run's bus it
// asks for KDE's shortcut daemon, which that bus starts without a display, as
// the bus began before its X server; the daemon dies at once, and kwin waits
// out the call, over half a minute on a loaded machine, before it composites.
// A daemon that did start would stay on the X server as its client after the
// row, so the server would no longer reset between blocks; and with the
// variable unset, libdbus would start a bus on the display through
// dbus-launch where that is installed, which outlives the row too. Nothing of
// kwin's compositing goes over the bus; told at once that there is none, kwin
// composites within seconds.
const std::vector<Known> &known()
{
    static const std::vector<Known> managers{
        {"mutter",
         {"mutter", "--x11", "--replace", "--sm-disable"},
         {"GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1"}},
        {"kwin_x11",
         {"kwin_x11", "--replace"},
         {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zask-bench-no-bus", "NO_AT_BRIDGE=1"}},
        {"xfwm4", {"xfwm4", "--compositor=on", "--replace"}, {"NO_AT_BRIDGE=1"}},
    };
    return managers;
}

const Known *find(const std::string &name)
{
    for (const Known &manager : known())
        if (name == manager.name)
            return &manager;
    return nullptr;
}

// A window manager at work names a live window of its own on the root, which
// names itself again; a property left behind by one that has gone does not.
bool managesScreen(Display *display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto windowIn = [&](Window window) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *value = nullptr;
        Window named = None;
        if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format,
                               &items, &after, &value) == Success &&
            value && items == 1 && format == 32)
            named = Window(*reinterpret_cast<unsigned long *>(value));
        if (value)
            XFree(value);
        return named;
    };
    const Window named = windowIn(DefaultRootWindow(display));
    return named != None && windowIn(named) == named;
}

// The compositing manager's selection, which only a live client can hold.
bool composites(Display *display)
{
    char selection[32];
    std::snprintf(selection, sizeof selection, "_NET_WM_CM_S%d", DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection, False)) != None;
}

int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

std::string versionOf(const std::string &executable)
{
    FILE *output = ::popen(("'" + executable + "' --version 2>/dev/null").c_str(), "r");
    if (!output)
        return {};
    std::string text;
    char buffer[1024];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, output)) > 0)
        text.append(buffer, read);
    ::pclose(output);
    std::smatch match;
    return std::regex_search(text, match, std::regex(R"(\d+\.\d+(\.\d+)?)")) ? match.str()
                                                                             : std::string();
}

} // namespace

bool CompositingManager::isKnown(const std::string &name)
{
    return find(name) != nullptr;
}

CompositingManager::CompositingManager(const std::string &name, std::int64_t timeoutNs)
    : m_name(name)
{
    const Known *manager = find(name);
    if (!manager)
        throw std::runtime_error("no such compositing window manager: " + name);
    for (const std::string &part : manager->command)
        m_commandLine += (m_commandLine.empty() ? "" : " ") + part;
    m_version = versionOf(manager->command.front());

    Display *display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open the X display named by DISPLAY");
    // The check window may go between reading its name and reading it.
    const auto previous = XSetErrorHandler(ignoreError);
    m_process = std::make_unique<test::SpawnedProcess>(
        manager->command,
        test::SpawnedProcess::Options{manager->environment, false, std::string(), false});
    const std::int64_t deadline = monotonicNs() + timeoutNs;
    bool ready = false;
    while (!ready && monotonicNs() < deadline) {
        ready = managesScreen(display) && composites(display);
        if (!ready)
            sleepForNs(20 * Millisecond);
    }
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    if (!ready)
        throw std::runtime_error(name + " did not come up compositing the screen");
}

} // namespace zask::bench
