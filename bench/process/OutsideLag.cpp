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
//
// With --busy-core a child process spins for the whole run, keeping one of
// the machine's processors busy wherever the scheduler puts it. --program
// runs another build's zask, so that two builds can be run in turn.

#include "ChildProgram.h"
#include "OutsideTrials.h"
#include "PrivateHome.h"
#include "ProgramExport.h"
#include "ServerStamps.h"

#include "ProgramWindow.h"
#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace zask::bench;
using zask::test::ProgramWindow;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

int main(int argc, char *argv[])
{
    const std::optional<OutsideTrials::Arguments> arguments = OutsideTrials::parse(argc, argv);
    if (!arguments) {
        std::fprintf(stderr,
                     "usage: %s <Xvfb screen file> [trials] [--busy-core] [--program <zask>]\n",
                     argv[0]);
        return 2;
    }
    const PrivateHome home;
    const XvfbFramebuffer screen(argv[1]);
    // The window comes up centred on the screen, and the screen's centre lies
    // inside the target's square.
    const PixelWatcher centre(screen, screen.width() / 2, screen.height() / 2);
    XTestKeyboard keyboard;
    // Off the watched pixel, and on the window, which then has the keyboard.
    keyboard.movePointerTo(screen.width() / 2 - PixelWatcher::PointerOffTarget,
                           screen.height() / 2);

    ChildProgram zask(arguments->program.empty() ? ZASK_EXECUTABLE : arguments->program);
    const std::optional<ProgramWindow> window = ProgramWindow::waitFor(zask.pid(), 20 * Second);
    if (!window) {
        std::fprintf(stderr, "outside lag: the program's window never came up\n");
        return 1;
    }
    // Its first frames, fonts and glyph caches.
    sleepForNs(Second);

    ServerStamps stamps(window->id);
    const OutsideTrials trials("outside lag", centre, keyboard, stamps);
    const OutsideTrials::Run run = trials.run(*arguments);
    if (run.broken)
        return 1;

    // The times the program took, as its export writes them.
    const std::vector<std::optional<int>> shown =
        ProgramExport::exportAndReadBack(keyboard, window->exportButtonX(), window->exportButtonY(),
                                         zask.pid(), run.trials.size(), "outside lag");
    zask.end();
    // Otherwise no time can be matched to its reaction.
    if (shown.size() != run.trials.size())
        return 1;

    const OutsideTrials::Result result = trials.evaluate(run, shown);
    const std::string load = arguments->busyCore ? ", one core kept busy" : "";
    ResultRow{"Outside: shown − true reaction time" + load,
              formatMs(result.shownMinusTrue.median()), OutsideTrials::spread(result),
              "median within ±0.3 ms, p95 ≤ 1.0 ms",
              OutsideTrials::howTaken(result, arguments->busyCore) +
                  "; the built zask as its own process, its times read back from its own export "
                  "into Calc; the time was the span between the server's two stamps in " +
                  std::to_string(result.shownIsStampSpan) + " of the counted trials"}
        .print();
    OutsideTrials::printServerParts(result, load);
    return OutsideTrials::exitCode(run, result, *arguments);
}
