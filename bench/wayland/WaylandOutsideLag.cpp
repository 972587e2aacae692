// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reaction time the real program shows on Wayland against the true one,
// taken from outside it as the X11 outside row is: the built zask runs as a
// Wayland client of a compositor nested in a private Xvfb (run it through
// tests/wayland/with-compositor.sh, which names the compositor in
// ZASK_COMPOSITOR), the space bar goes through this process's own XTest
// connection into the compositor's window at a known time after
// the target's yellow appeared in the Xvfb screen file, and after the trials
// the program's own export button writes every time it took into
// LibreOffice Calc, where they are read back. Nothing of the program runs in
// this process. The program's two ticks of each reaction, from its timing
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
#include "bench/process/PrivateHome.h"
#include "bench/process/ProgramExport.h"
#include "outside/OutsideContract.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zask::bench;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

namespace {

// A box of the screen, its edges included.
struct Box
{
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    int centreX() const { return (left + right) / 2; }
    int centreY() const { return (top + bottom) / 2; }
    void add(int x, int y)
    {
        if (width() <= 0) {
            *this = Box{x, y, x, y};
            return;
        }
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

std::vector<std::uint32_t> snapshotOf(const XvfbFramebuffer &screen)
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(screen.width()) * screen.height());
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x)
            pixels.push_back(screen.pixel(x, y));
    }
    return pixels;
}

// What the program's window changed on the compositor's bare desktop, away
// from the pointer's spot (whose cursor the compositor may redraw).
Box changedSince(const XvfbFramebuffer &screen, const std::vector<std::uint32_t> &before,
                 int pointerX, int pointerY)
{
    Box box;
    for (int y = 0; y < screen.height(); y += 2) {
        for (int x = 0; x < screen.width(); x += 2) {
            if (std::abs(x - pointerX) < 40 && std::abs(y - pointerY) < 40)
                continue;
            if (screen.pixel(x, y) != before[std::size_t(y) * screen.width() + x])
                box.add(x, y);
        }
    }
    return box;
}

// The box of the window's ground, all in the colour `ground`:
// the client area between the band and the status bar, inside the
// compositor's window and the decorations.
Box groundOf(const XvfbFramebuffer &screen, std::uint32_t ground)
{
    Box box;
    for (int y = 0; y < screen.height(); y += 2) {
        for (int x = 0; x < screen.width(); x += 2) {
            if (screen.pixel(x, y) == ground)
                box.add(x, y);
        }
    }
    if (box.width() <= 0)
        return box;
    // Exact edges.
    while (box.left > 0 && screen.pixel(box.left - 1, box.centreY()) == ground)
        --box.left;
    while (box.right + 1 < screen.width() && screen.pixel(box.right + 1, box.centreY()) == ground)
        ++box.right;
    while (box.top > 0 && screen.pixel(box.left + 2, box.top - 1) == ground)
        --box.top;
    while (box.bottom + 1 < screen.height() && screen.pixel(box.left + 2, box.bottom + 1) == ground)
        ++box.bottom;
    return box;
}

// The box of the long runs of yellow inside `area`, or nothing.
std::optional<Box> yellowIn(const XvfbFramebuffer &screen, const Box &area)
{
    Box box;
    for (int y = area.top; y <= area.bottom; ++y) {
        int run = 0;
        for (int x = area.left; x <= area.right; ++x) {
            run = PixelWatcher::isTargetYellow(screen.pixel(x, y)) ? run + 1 : 0;
            if (run == 20) {
                box.add(x - 19, y);
                box.add(x, y);
            }
        }
    }
    if (box.width() < 100)
        return std::nullopt;
    return box;
}

// The compositor the program runs on, as the rows name it, and what its
// report of the target's frame is for the program.
struct Nested
{
    std::string label;
    // The program takes its report of the target's frame, so the shown
    // time is to be the true one.
    bool reportTaken = false;
    // As the compositor tells it, or empty.
    std::string version;
};

std::optional<Nested> nestedCompositor()
{
    const char *name = std::getenv("ZASK_COMPOSITOR");
    const std::string compositor = name ? name : "";
    const char *told = std::getenv("ZASK_COMPOSITOR_VERSION");
    const std::string version = told ? told : "";
    if (compositor == "weston" || compositor == "mutter" || compositor == "sway")
        return Nested{compositor, false, version};
    if (compositor != "kwin")
        return std::nullopt;
    // KWin's Wayland server has the presentation protocol from KWin 6 on.
    const int major = std::atoi(version.c_str());
    if (major <= 0)
        return Nested{"KWin", false, version};
    return Nested{"KWin " + std::to_string(major), major >= 6, version};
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
    const std::optional<Nested> nested = nestedCompositor();
    if (!arguments || !nested) {
        std::fprintf(stderr,
                     "usage: ZASK_SCREEN_FILE=<Xvfb screen file> "
                     "ZASK_COMPOSITOR=weston|mutter|kwin|sway %s [trials]\n",
                     argv[0]);
        return 2;
    }
    const char *name = "wayland outside lag";
    const PrivateHome home;
    const XvfbFramebuffer screen(screenFile);
    XTestKeyboard keyboard;
    // Keys go where the pointer is: into the compositor's window, which
    // fills the screen; at its foot, away from the program's window.
    const int pointerX = screen.width() / 2, pointerY = screen.height() - 2;
    keyboard.movePointerTo(pointerX, pointerY);
    sleepForNs(100 * Millisecond);
    const std::vector<std::uint32_t> desktop = snapshotOf(screen);

    TracedProgram zask(ZASK_EXECUTABLE);
    // The window's ground is what its centre shows before a trial: the
    // program's colours are taken off the screen, not from its code.
    const auto groundNow = [&]() -> std::optional<Box> {
        const Box window = changedSince(screen, desktop, pointerX, pointerY);
        if (window.width() < 400 || window.height() < 200)
            return std::nullopt;
        const Box ground = groundOf(screen, screen.pixel(window.centreX(), window.centreY()));
        if (ground.width() < 400 || ground.height() < 200)
            return std::nullopt;
        return ground;
    };
    const auto desktopSeen = [&] {
        const Box changed = changedSince(screen, desktop, pointerX, pointerY);
        return changed.width() <= 0
                   ? std::string("the compositor's bare desktop unchanged")
                   : "the desktop changed in " + std::to_string(changed.width()) + "x" +
                         std::to_string(changed.height()) + " at " + std::to_string(changed.left) +
                         "," + std::to_string(changed.top);
    };
    std::optional<Box> ground;
    std::optional<Box> target;
    try {
        zask.program().waitForWindow(groundNow, desktopSeen);
        // Its first frames, fonts and glyph caches.
        sleepForNs(Second);
        ground = groundNow();
        if (!ground) {
            std::fprintf(stderr, "%s: the program's window went\n", name);
            return 1;
        }
        // One reaction by hand first, to find the target's centre; it is the
        // first time the export writes.
        keyboard.press(XK_space);
        keyboard.release(XK_space);
        target = zask.program().waitForWindow([&] { return yellowIn(screen, *ground); },
                                              [] { return std::string("no target in its ground"); },
                                              8 * Second);
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
    sleepForNs(300 * Millisecond);
    keyboard.press(XK_space);
    keyboard.release(XK_space);
    sleepForNs(500 * Millisecond);
    zask.take();

    const PixelWatcher watched(screen, target->centreX(), target->centreY());
    const OutsideTrials trials(name, watched, keyboard, zask);
    const OutsideTrials::Run run = trials.run(*arguments);
    if (run.broken)
        return 1;

    // Weston moves its pointer by the X pointer's motion from wherever it has
    // it; pushed into two opposite corners, it stands where the X pointer does.
    keyboard.movePointerTo(0, 0);
    keyboard.movePointerTo(screen.width() - 1, screen.height() - 1);
    // The band, whose toolbar holds the export button, lies above the ground.
    std::vector<std::optional<int>> shown = ProgramExport::exportAndReadBack(
        keyboard, ground->left + zask::outside::ExportButtonX,
        ground->top - zask::outside::BandHeight + zask::outside::ExportButtonY, zask.pid(),
        run.trials.size() + 1, name);
    zask.end();
    const zask::test::TimingAccount &account = zask.account();
    std::fputs(account.text().c_str(), stderr);
    // Otherwise no time can be matched to its reaction.
    if (shown.size() != run.trials.size() + 1)
        return 1;
    shown.erase(shown.begin());

    const OutsideTrials::Result result = trials.evaluate(run, shown);
    const std::string &label = nested->label;
    const auto pressClocks = account.linesOf(zask::outside::PressClockLine);
    const std::string pressClock = pressClocks.empty() ? "unknown" : pressClocks.front().front();
    const std::size_t taken = account.linesOf(zask::outside::TargetPresentationTakenLine).size();
    const std::size_t refused =
        account.linesOf(zask::outside::TargetPresentationRefusedLine).size();
    const std::string reported =
        std::to_string(taken + refused) + " targets reported, " + std::to_string(taken) + " taken";
    std::string startTick;
    if (account.has(zask::outside::PresentationNotOfferedLine))
        startTick = "read before drawing; " + label + " offers no report of the frame";
    else if (taken > 0)
        startTick = "the onset in " + label + "'s report of the target's frame; " + reported;
    else
        startTick = "read before drawing; " + label + "'s nested report refused; " + reported;
    OutsideTrials::Rows rows;
    rows.measure = "Outside on Wayland (" + label + " nested, idle): shown − true reaction time";
    rows.target = std::string(nested->reportTaken ? "median within ±1 ms, p95 ≤ 2 ms, " : "") +
                  "never shorter than true by more than the tick's 1 ms";
    rows.span = "the program's own two ticks";
    rows.rounding = "the tick's";
    // KWin's label names its major version already.
    const std::string compositor =
        nested->reportTaken || label.rfind("KWin", 0) == 0 ? "KWin" : label;
    rows.conditions =
        compositor + (nested->version.empty() ? "" : " " + nested->version) + " on its X11 backend";
    rows.inputMeasure =
        "  of it, input: XTest press flushed → the program's stop tick (" + label + " nested)";
    rows.inputConditions = "the press's " + pressClock + " stamp from " + label +
                           (pressClock == "monotonic" ? "" : ", converted");
    rows.displayMeasure =
        "  of it, display: the program's start tick → yellow seen (" + label + " nested)";
    rows.displayConditions = "the start tick: " + startTick;
    OutsideTrials::printRows(result, rows);
    return OutsideTrials::exitCode(run, result, *arguments);
}
