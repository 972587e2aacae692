// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reaction time the real program shows against the true one, taken from
// outside it: the built zask runs as a process of its own on the private
// Xvfb, the space bar is pressed through this process's own XTest connection
// at a known time after the target's yellow appeared in the server's screen
// file, and the shown time is read back off the screen: the time panel's
// pixels are matched against the status bar drawn, by the program's own
// status bar code, with every time it can show. Nothing of the program runs
// in this process; the status bar drawn here only serves as the key to what
// is on the screen. Beside the program, this process also hears the X
// server's two stamps of each trial, which tell how much of the error is the
// server's and whether the program showed exactly their span.
//
//   bench_outsidelag <screen file> [trials] [--busy-core]
//
// With --busy-core a child process spins for the whole run, keeping one of
// the machine's processors busy wherever the scheduler puts it.

#include "ChildProgram.h"
#include "OutsideTrials.h"
#include "ServerStamps.h"

#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"
#include "engine/ReactionResult.h"
#include "engine/TimeFormat.h"
#include "window/StatusBar.h"

#include <QApplication>
#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zask::bench;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

namespace {

// The longest time a reference is drawn for; a shown time beyond it is unread.
constexpr int LongestReadableMs = 1999;

struct WindowGeometry
{
    Window id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The program's mapped top-level window, found by the process id Qt sets on
// it. No window manager runs, so its position is its place on the screen.
std::optional<WindowGeometry> findWindowOf(pid_t pid)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open the X display named by DISPLAY");
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    std::optional<WindowGeometry> found;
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
                    found = WindowGeometry{children[i], attributes.x, attributes.y,
                                           attributes.width, attributes.height};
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

using Pixels = std::vector<std::uint32_t>;

Pixels pixelsOf(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Pixels pixels;
    pixels.reserve(std::size_t(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x)
            pixels.push_back(rgb.pixel(x, y) & 0xffffff);
    }
    return pixels;
}

Pixels pixelsOf(const XvfbFramebuffer &screen, const QRect &area)
{
    Pixels pixels;
    pixels.reserve(std::size_t(area.width()) * area.height());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            pixels.push_back(screen.pixel(x, y));
    }
    return pixels;
}

// The program's status bar as it looks with each text: the key to reading
// the one on the screen.
class StatusBarKey
{
public:
    explicit StatusBarKey(int width)
    {
        m_bar.resize(width, m_bar.sizeHint().height());
        for (int ms = 0; ms <= LongestReadableMs; ++ms) {
            const QString text =
                zask::formatReactionTime(zask::ReactionResult::measured(ms, false), '.');
            m_times.emplace(panel(zask::StatusBar::TimePanel, text), ms);
        }
        m_emptyTime = panel(zask::StatusBar::TimePanel, QString());
        m_reactionTaken = panel(zask::StatusBar::MessagePanel, QStringLiteral("press any key"));
    }

    int height() const { return m_bar.height(); }
    QRect panelRect(zask::StatusBar::Panel which) const { return m_bar.panelRect(which); }

    // The time a time panel shows, or nothing when it shows none of them.
    std::optional<int> timeShown(const Pixels &pixels) const
    {
        const auto found = m_times.find(pixels);
        if (found == m_times.end())
            return std::nullopt;
        return found->second;
    }
    bool isEmptyTime(const Pixels &pixels) const { return pixels == m_emptyTime; }
    bool showsReactionTaken(const Pixels &pixels) const { return pixels == m_reactionTaken; }

private:
    Pixels panel(zask::StatusBar::Panel which, const QString &text)
    {
        m_bar.setPanelText(zask::StatusBar::TimePanel, QString());
        m_bar.setPanelText(zask::StatusBar::MessagePanel, QString());
        m_bar.setPanelText(which, text);
        return pixelsOf(m_bar.grab(m_bar.panelRect(which)).toImage());
    }

    zask::StatusBar m_bar;
    std::map<Pixels, int> m_times;
    Pixels m_emptyTime;
    Pixels m_reactionTaken;
};

bool waitUntil(const std::function<bool()> &done, std::int64_t timeoutNs)
{
    const std::int64_t deadline = monotonicNs() + timeoutNs;
    while (!done()) {
        if (monotonicNs() > deadline)
            return false;
        sleepForNs(Millisecond);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::optional<OutsideTrials::Arguments> arguments = OutsideTrials::parse(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "usage: %s <Xvfb screen file> [trials] [--busy-core]\n", argv[0]);
        return 2;
    }
    // The program and the key drawn here must write their times alike.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    QApplication application(argc, argv);
    const XvfbFramebuffer screen(argv[1]);
    // The window comes up centred on the screen, and the screen's centre lies
    // inside the target's square.
    const PixelWatcher centre(screen, screen.width() / 2, screen.height() / 2);
    XTestKeyboard keyboard;
    // Off the watched pixel, and on the window, which then has the keyboard.
    keyboard.movePointerTo(screen.width() / 2 - PixelWatcher::PointerOffTarget,
                           screen.height() / 2);

    ChildProgram zask(ZASK_EXECUTABLE);
    std::optional<WindowGeometry> window;
    waitUntil(
        [&] {
            window = findWindowOf(zask.pid());
            return window.has_value();
        },
        20 * Second);
    if (!window) {
        std::fprintf(stderr, "outside lag: the program's window never came up\n");
        return 1;
    }
    // Its first frames, fonts and glyph caches.
    sleepForNs(Second);

    const StatusBarKey key(window->width);
    const int barTop = window->y + window->height - key.height();
    const auto onScreen = [&](zask::StatusBar::Panel which) {
        return key.panelRect(which).translated(window->x, barTop);
    };
    const QRect timePanel = onScreen(zask::StatusBar::TimePanel);
    const QRect messagePanel = onScreen(zask::StatusBar::MessagePanel);
    if (!key.isEmptyTime(pixelsOf(screen, timePanel))) {
        QImage seen(timePanel.size(), QImage::Format_RGB32);
        for (int y = 0; y < timePanel.height(); ++y) {
            for (int x = 0; x < timePanel.width(); ++x)
                seen.setPixel(x, y, screen.pixel(timePanel.left() + x, timePanel.top() + y));
        }
        seen.save(QStringLiteral("outside-lag-time-panel.png"));
        std::fprintf(stderr,
                     "outside lag: the empty time panel at %d,%d does not look as drawn here; "
                     "what is there is in outside-lag-time-panel.png\n",
                     timePanel.x(), timePanel.y());
        return 1;
    }

    ServerStamps stamps(window->id);
    const OutsideTrials trials("outside lag", centre, keyboard, stamps);
    const OutsideTrials::Result result = trials.run(*arguments, [&](const ServerStamps::Heard &) {
        std::optional<int> shownMs;
        waitUntil(
            [&] {
                if (!key.showsReactionTaken(pixelsOf(screen, messagePanel)))
                    return false;
                shownMs = key.timeShown(pixelsOf(screen, timePanel));
                return shownMs.has_value();
            },
            2 * Second);
        return shownMs;
    });
    zask.end();

    const std::string load = arguments->busyCore ? ", one core kept busy" : "";
    ResultRow{"Outside: shown − true reaction time" + load,
              formatMs(result.shownMinusTrue.median()),
              formatMs(result.distance.percentile(0.95)) + " (p95 of |shown − true|), " +
                  formatMs(result.distance.maximum()) + " (max)",
              "median within ±0.3 ms, p95 ≤ 1.0 ms",
              OutsideTrials::howTaken(result, arguments->busyCore) +
                  "; the built zask as its own process, the shown time read off the screen's "
                  "time panel; it was the span between the server's two stamps in " +
                  std::to_string(result.shownIsStampSpan) + " of the counted trials"}
        .print();
    OutsideTrials::printServerParts(result, load);
    return OutsideTrials::exitCode(result, *arguments);
}
