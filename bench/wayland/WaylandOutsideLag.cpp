// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reaction time the real program shows on Wayland against the true one,
// taken from outside it as the X11 outside row is: the built zask runs as a
// Wayland client of weston nested in a private Xvfb (run it through
// tests/wayland/with-compositor.sh), the space bar goes through this
// process's own XTest connection into weston's window at a known time after
// the target's yellow appeared in the Xvfb screen file, and the shown time
// is read back off the screen with a key drawn by the program's own status
// bar code. The program's two ticks of each reaction, from its timing
// trace, split the error into the input side (XTest flush to its stop tick)
// and the display side (its start tick to the yellow seen).
//
//   bench_waylandlag [trials]     (the screen file from ZASK_SCREEN_FILE)

#include "TracedProgram.h"

#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"
#include "bench/process/OutsideTrials.h"
#include "engine/ReactionResult.h"
#include "engine/TimeFormat.h"
#include "window/StatusBar.h"

#include <QApplication>
#include <QImage>
#include <QPalette>

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace zask::bench;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

namespace {

// The longest time a reference is drawn for; a shown time beyond it is unread.
constexpr int LongestReadableMs = 1999;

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
// (As the X11 outside row draws it.)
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

// The box of the window's ground, in the colour the program draws it with:
// the client area between the band and the status bar, inside weston's
// window and Qt's decorations.
QRect groundOf(const XvfbFramebuffer &screen, std::uint32_t ground)
{
    QRect box;
    for (int y = 0; y < screen.height(); y += 2) {
        for (int x = 0; x < screen.width(); x += 2) {
            if (screen.pixel(x, y) == ground)
                box |= QRect(x, y, 1, 1);
        }
    }
    if (box.isEmpty())
        return box;
    // Exact edges.
    while (box.left() > 0 && screen.pixel(box.left() - 1, box.center().y()) == ground)
        box.setLeft(box.left() - 1);
    while (box.right() + 1 < screen.width() &&
           screen.pixel(box.right() + 1, box.center().y()) == ground)
        box.setRight(box.right() + 1);
    while (box.bottom() + 1 < screen.height() &&
           screen.pixel(box.left() + 2, box.bottom() + 1) == ground)
        box.setBottom(box.bottom() + 1);
    return box;
}

// The centre of the long runs of yellow inside `area`, or nothing.
std::optional<QPoint> yellowCentre(const XvfbFramebuffer &screen, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            run = PixelWatcher::isTargetYellow(screen.pixel(x, y)) ? run + 1 : 0;
            if (run == 20)
                box |= QRect(x - 19, y, 20, 1);
        }
    }
    if (box.width() < 100)
        return std::nullopt;
    return box.center();
}

} // namespace

int main(int argc, char *argv[])
{
    const char *screenFile = std::getenv("ZASK_SCREEN_FILE");
    std::string screenArgument = screenFile ? screenFile : "";
    std::vector<char *> trialArguments{argv[0], screenArgument.data()};
    for (int i = 1; i < argc; ++i)
        trialArguments.push_back(argv[i]);
    const std::optional<OutsideTrials::Arguments> arguments =
        screenFile ? OutsideTrials::parse(int(trialArguments.size()), trialArguments.data())
                   : std::nullopt;
    if (!arguments) {
        std::fprintf(stderr, "usage: ZASK_SCREEN_FILE=<Xvfb screen file> %s [trials]\n", argv[0]);
        return 2;
    }
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // The program starts with the environment as it came; this process
    // only draws its key, off any screen.
    TracedProgram zask(ZASK_EXECUTABLE);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const XvfbFramebuffer screen(screenFile);
    XTestKeyboard keyboard;
    // Keys go where the pointer is: into weston's window, which fills the
    // screen; at its foot, away from the program's window.
    keyboard.movePointerTo(screen.width() / 2, screen.height() - 2);

    const std::uint32_t groundColour =
        QApplication::palette().color(QPalette::Highlight).rgb() & 0xffffff;
    QRect ground;
    waitUntil(
        [&] {
            ground = groundOf(screen, groundColour);
            return ground.width() >= 400 && ground.height() >= 200;
        },
        20 * Second);
    if (ground.width() < 400) {
        std::fprintf(stderr, "wayland outside lag: the program's window never came up\n");
        return 1;
    }
    // Its first frames, fonts and glyph caches.
    sleepForNs(Second);
    ground = groundOf(screen, groundColour);

    const StatusBarKey key(ground.width());
    const int barTop = ground.bottom() + 1;
    const auto onScreen = [&](zask::StatusBar::Panel which) {
        return key.panelRect(which).translated(ground.left(), barTop);
    };
    const QRect timePanel = onScreen(zask::StatusBar::TimePanel);
    const QRect messagePanel = onScreen(zask::StatusBar::MessagePanel);
    if (!key.isEmptyTime(pixelsOf(screen, timePanel))) {
        std::fprintf(stderr,
                     "wayland outside lag: the empty time panel at %d,%d does not look as "
                     "drawn here\n",
                     timePanel.x(), timePanel.y());
        return 1;
    }

    // One trial by hand first, to find the target's centre.
    keyboard.press(XK_space);
    keyboard.release(XK_space);
    std::optional<QPoint> centre;
    waitUntil(
        [&] {
            centre = yellowCentre(screen, ground);
            return centre.has_value();
        },
        8 * Second);
    if (!centre) {
        std::fprintf(stderr, "wayland outside lag: the target never came up\n");
        return 1;
    }
    sleepForNs(300 * Millisecond);
    keyboard.press(XK_space);
    keyboard.release(XK_space);
    sleepForNs(500 * Millisecond);
    zask.take();

    const PixelWatcher watched(screen, centre->x(), centre->y());
    const OutsideTrials trials("wayland outside lag", watched, keyboard, zask);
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
    std::fputs(zask.account().c_str(), stderr);

    ResultRow{"Outside on Wayland (weston nested, idle): shown − true reaction time",
              formatMs(result.shownMinusTrue.median()),
              formatMs(result.distance.percentile(0.95)) + " (p95 of |shown − true|), " +
                  formatMs(result.distance.maximum()) + " (max), " +
                  formatMs(result.shownMinusTrue.minimum()) + " (least shown − true)",
              "",
              OutsideTrials::howTaken(result, false) +
                  "; the built zask as a Wayland client of weston on its X11 backend, the keys "
                  "through XTest into weston's window, the shown time read off the screen's "
                  "time panel; it was the span of the program's own two ticks in " +
                  std::to_string(result.shownIsStampSpan) + " of the counted trials"}
        .print();
    ResultRow{"  of it, input: XTest press flushed → the program's stop tick (weston nested)",
              formatMs(result.inputPart.median()), formatP95AndMaxMs(result.inputPart), "",
              "the same trials, the stop tick from the program's timing trace (the press's "
              "real-time stamp from weston, converted) against CLOCK_MONOTONIC before XFlush, "
              "less the millisecond's rounding (0.5 ms on average)"}
        .print();
    ResultRow{"  of it, display: the program's start tick → yellow seen (weston nested)",
              formatMs(result.displayPart.median()), formatP95AndMaxMs(result.displayPart), "",
              "the same trials, the start tick from the program's timing trace (read before "
              "drawing; weston's nested report is not the hardware's) to the watcher's "
              "reading: the compositor's frame after the commit, plus the millisecond's "
              "rounding"}
        .print();
    return OutsideTrials::exitCode(result, *arguments);
}
