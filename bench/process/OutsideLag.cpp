// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reaction time the real program shows against the true one, taken from
// outside it: the built zask runs as a process of its own on the private
// Xvfb, the space bar is pressed through this process's own XTest connection
// at a known time after the target's yellow appeared in the server's screen
// file, and after the trials the program's own export button writes every
// time it took into LibreOffice Calc, where they are read back, one for each
// reaction pressed. Nothing of the program runs in this process. Beside the
// program, this process also hears the X server's two stamps of each trial,
// which tell how much of the error is the server's and whether the program
// took exactly their span.
//
//   bench_outsidelag <screen file> [trials] [--busy-core] [--program <zask>]
//                    [--window-manager mutter|kwin_x11|xfwm4]
//
// With --busy-core a child process spins for the whole run, keeping one of
// the machine's processors busy wherever the scheduler puts it. --program
// runs another build's zask, so that two builds can be run in turn.
// --window-manager runs the program under that compositing window manager,
// started on the same X server for the run: each frame the program draws
// reaches the screen only with the compositor's next one.

#include "CompositingManager.h"
#include "OutsideTrials.h"
#include "PrivateHome.h"
#include "ProgramExport.h"
#include "ProgramUnderTest.h"
#include "ServerStamps.h"

#include "ProgramWindow.h"
#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zask::bench;
using zask::test::ProgramWindow;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

namespace {

// Takes `--window-manager <name>` out of the arguments, which the other
// outside benchmarks share; nothing when there is none, an empty name when
// it names none known.
std::optional<std::string> takeWindowManager(int &argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window-manager") != 0)
            continue;
        const std::string name = i + 1 < argc ? argv[i + 1] : "";
        const int taken = i + 1 < argc ? 2 : 1;
        for (int j = i; j + taken <= argc; ++j)
            argv[j] = argv[j + taken];
        argc -= taken;
        return CompositingManager::isKnown(name) ? name : std::string();
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::optional<std::string> managerName = takeWindowManager(argc, argv);
    const std::optional<OutsideTrials::Arguments> arguments = OutsideTrials::parse(argc, argv);
    if (!arguments || (managerName && managerName->empty())) {
        std::fprintf(stderr,
                     "usage: %s <Xvfb screen file> [trials] [--busy-core] [--program <zask>] "
                     "[--window-manager mutter|kwin_x11|xfwm4]\n",
                     argv[0]);
        return 2;
    }
    const PrivateHome home;
    const XvfbFramebuffer screen(argv[1]);
    XTestKeyboard keyboard;
    // Off the screen's centre, where the target will be.
    keyboard.movePointerTo(screen.width() / 2 - PixelWatcher::PointerOffTarget,
                           screen.height() / 2);

    // Started in the private home, so that it reads none of the user's
    // settings, and ended after the program and its office.
    std::unique_ptr<CompositingManager> manager;
    if (managerName) {
        try {
            manager = std::make_unique<CompositingManager>(*managerName, 30 * Second);
        } catch (const std::runtime_error &error) {
            std::fprintf(stderr, "outside lag: %s\n", error.what());
            return 1;
        }
    }

    ProgramUnderTest zask(arguments->program.empty() ? ZASK_EXECUTABLE : arguments->program);
    std::optional<ProgramWindow> window;
    try {
        window = zask.waitForXWindow();
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "outside lag: %s\n", error.what());
        return 1;
    }
    // Its first frames, fonts and glyph caches; a window manager places the
    // window after it came up, so its place is taken again after them.
    sleepForNs(Second);
    if (manager)
        window = ProgramWindow::find(zask.pid());
    if (!window) {
        std::fprintf(stderr, "outside lag: the program's window went\n");
        return 1;
    }
    // Without a window manager the window comes up centred on the screen, and
    // the screen's centre lies inside the target's square; a window manager
    // places it as it likes, and the target is at its window's centre.
    const int watchedX = manager ? window->x + window->width / 2 : screen.width() / 2;
    const int watchedY = manager ? window->y + window->height / 2 : screen.height() / 2;
    const PixelWatcher centre(screen, watchedX, watchedY);
    // Off the watched pixel, and on the window, which has the keyboard where
    // no window manager gives it.
    keyboard.movePointerTo(watchedX - PixelWatcher::PointerOffTarget, watchedY);

    ServerStamps stamps(window->id);
    const OutsideTrials trials("outside lag", centre, keyboard, stamps);
    const OutsideTrials::Run run = trials.run(*arguments);
    if (run.broken)
        return 1;

    // The times the program took, as its export writes them.
    const std::vector<std::optional<int>> shown =
        ProgramExport::exportAndReadBack(keyboard, window->exportButtonX(), window->exportButtonY(),
                                         zask.pid(), run.trials.size(), "outside lag");
    zask.process().end();
    // Otherwise no time can be matched to its reaction.
    if (shown.size() != run.trials.size())
        return 1;

    const OutsideTrials::Result result = trials.evaluate(run, shown);
    const std::string load = arguments->busyCore ? ", one core kept busy" : "";
    OutsideTrials::Rows rows;
    rows.span = "the server's two stamps";
    rows.inputMeasure = "  of it, input: XTest press flushed → the press's server stamp" + load;
    rows.displayMeasure = "  of it, display: the drawing's server stamp → yellow seen" + load;
    if (manager) {
        const std::string under = " (" + manager->name() + (arguments->busyCore ? ")" : ", idle)");
        rows.measure = "Outside under a compositing window manager" + under +
                       ": shown − true reaction time" + load;
        rows.target = "never shorter than true by more than the stamps' 1 ms";
        rows.rounding = "the stamps'";
        rows.conditions = manager->name() +
                          (manager->version().empty() ? "" : " " + manager->version()) + " (`" +
                          manager->commandLine() + "`), compositing";
        rows.inputMeasure += " (" + manager->name() + ")";
        rows.displayMeasure += " (" + manager->name() + ")";
    } else {
        rows.measure = "Outside: shown − true reaction time" + load;
        rows.target = "median within ±0.3 ms, p95 ≤ 1.0 ms";
    }
    OutsideTrials::printRows(result, rows);
    return OutsideTrials::exitCode(run, result, *arguments);
}
