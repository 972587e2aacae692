// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// From the start tick, read when the delay runs out, to the target's yellow
// being in the X server's framebuffer: how long the clock runs before the
// user can possibly see anything.
//
// The window runs in this process on a clock that stamps each reading; a
// second thread watches the pixel at the target's centre in the mapped
// screen file of the Xvfb the window is shown on.
//
//   bench_displaylag <screen file> [trials] [--trace] [--flush-at-once]
// --trace prints each trial's events to standard error; --flush-at-once
// flushes the X connection as soon as the timeout handler returns, to show
// how much of the lag is requests waiting in the connection's buffer.

#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"
#include "bench/common/EventTrace.h"
#include "bench/common/InProcessTrialWindow.h"
#include "bench/common/MainLoopWait.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWait.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"

#include <QApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

using namespace zask::bench;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

namespace {

constexpr int WarmUpTrials = 2;

void flushXConnection()
{
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        xcb_flush(x11->connection());
}

struct Options
{
    const char *screenFile = nullptr;
    int trials = 30;
    bool trace = false;
    bool flushAtOnce = false;
};

Options parse(int argc, char *argv[])
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--trace"))
            options.trace = true;
        else if (!std::strcmp(argv[i], "--flush-at-once"))
            options.flushAtOnce = true;
        else if (!options.screenFile)
            options.screenFile = argv[i];
        else
            options.trials = std::max(1, std::atoi(argv[i]));
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    const Options options = parse(argc, argv);
    if (!options.screenFile) {
        std::fprintf(stderr, "usage: %s <Xvfb screen file> [trials] [--trace] [--flush-at-once]\n",
                     argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    const XvfbFramebuffer screen(options.screenFile);

    InProcessTrialWindow window;
    if (!window.showAndSettle()) {
        std::fprintf(stderr, "display lag: the window was not shown\n");
        return 1;
    }
    const QPoint centre = window.targetCentre();
    // The X server draws the pointer into its framebuffer: it rests on the
    // window, well off the target.
    XTestKeyboard().movePointerTo(centre.x() - PixelWatcher::PointerOffTarget, centre.y());
    const PixelWatcher watcher(screen, centre.x(), centre.y());
    const auto yellow = [](std::uint32_t rgb) {
        return PixelWatcher::isTargetYellow(rgb);
    };
    const auto notYellow = [](std::uint32_t rgb) {
        return !PixelWatcher::isTargetYellow(rgb);
    };
    EventTrace trace;

    SampleSet toPixels, toPaint, paintToPixels, toHandlerReturn, handlerReturnToPixels, handlerCpu,
        handlerWall;
    int failures = 0;
    for (int trial = 0; trial < WarmUpTrials + options.trials; ++trial) {
        window.trigger(); // armed: the target goes
        if (!watchWhileLoopRuns(watcher, notYellow)) {
            ++failures;
            continue;
        }
        // The real delay is two seconds at least: what the window does in its
        // first moments after arming is done before the target comes up.
        runEventLoopFor(300);

        const std::size_t startReading = window.ticks.readingsNs().size();
        std::int64_t handlerReturnedNs = 0, handlerCalledNs = 0, handlerCpuNs = 0;
        window.paints.reset();
        if (options.trace)
            trace.start();
        const std::optional<std::int64_t> seen = watchWhileLoopRuns(watcher, yellow, [&] {
            const std::int64_t cpuBefore = threadCpuNs();
            handlerCalledNs = monotonicNs();
            window.expireDelay();
            if (options.flushAtOnce)
                flushXConnection();
            handlerReturnedNs = monotonicNs();
            handlerCpuNs = threadCpuNs() - cpuBefore;
        });
        trace.stop();
        const bool startRead = window.ticks.readingsNs().size() > startReading;
        if (!seen || !startRead) {
            ++failures;
            window.trigger();
            continue;
        }
        const std::int64_t startNs = window.ticks.readingsNs()[startReading];
        const std::int64_t paintNs = window.paints.firstPaintNs;
        window.trigger(); // the reaction, to end the trial
        runEventLoopFor(20);
        if (trial < WarmUpTrials)
            continue;
        toPixels.add(nsToMs(*seen - startNs));
        toPaint.add(nsToMs(paintNs - startNs));
        paintToPixels.add(nsToMs(*seen - paintNs));
        toHandlerReturn.add(nsToMs(handlerReturnedNs - startNs));
        handlerReturnToPixels.add(nsToMs(*seen - handlerReturnedNs));
        handlerCpu.add(nsToMs(handlerCpuNs));
        handlerWall.add(nsToMs(handlerReturnedNs - handlerCalledNs));
        std::fprintf(stderr,
                     "display lag %2d: start→pixels %.3f ms (start→paint %.3f, paint→pixels "
                     "%.3f, start→handler return %.3f, handler return→pixels %.3f, handler on "
                     "a CPU %.3f of %.3f)\n",
                     trial - WarmUpTrials + 1, nsToMs(*seen - startNs), nsToMs(paintNs - startNs),
                     nsToMs(*seen - paintNs), nsToMs(handlerReturnedNs - startNs),
                     nsToMs(*seen - handlerReturnedNs), nsToMs(handlerCpuNs),
                     nsToMs(handlerReturnedNs - handlerCalledNs));
        if (options.trace) {
            trace.print(startNs);
            std::fprintf(stderr, "    %+8.3f ms  handler returned\n    %+8.3f ms  pixels seen\n",
                         nsToMs(handlerReturnedNs - startNs), nsToMs(*seen - startNs));
        }
    }
    if (failures)
        std::fprintf(stderr, "display lag: %d trials gave no reading\n", failures);

    const std::string trials = std::to_string(toPixels.size()) + " trials after " +
                               std::to_string(WarmUpTrials) + " warm-up ones";
    if (options.flushAtOnce) {
        ResultRow{"  experiment: X connection flushed as the timeout handler returns",
                  formatMs(toPixels.median()), formatMaxMs(toPixels), "",
                  trials + "; as above, plus xcb_flush() on Qt's connection right after the "
                           "handler"}
            .print();
        return failures > options.trials / 2 ? 1 : 0;
    }
    ResultRow{"Display lag: start tick → yellow pixels in the framebuffer",
              formatMs(toPixels.median()), formatMaxMs(toPixels), "median ≤ 1 ms",
              trials +
                  "; window in-process on the private Xvfb, the delay's timeout emitted "
                  "from the event loop, the centre pixel polled in the mapped -fbdir "
                  "screen every " +
                  std::to_string(PixelWatcher::PollPeriodNs / 1000) + " µs"}
        .print();
    ResultRow{"  of which start tick → target's paint event", formatMs(toPaint.median()),
              formatMaxMs(toPaint), "", "event filter on Shape1"}
        .print();
    ResultRow{"  start tick → timeout handler returns", formatMs(toHandlerReturn.median()),
              formatMaxMs(toHandlerReturn), "",
              "the whole of the engine's and the window's work for the expiry"}
        .print();
    ResultRow{"  the handler's time on a CPU", formatMs(handlerCpu.median()),
              formatMaxMs(handlerCpu), "",
              "CLOCK_THREAD_CPUTIME_ID around the handler, whose wall time is " +
                  formatMs(handlerWall.median()) +
                  " (median): the rest it spends off the CPU, waiting on the X server"}
        .print();
    ResultRow{"  timeout handler returns → pixels", formatMs(handlerReturnToPixels.median()),
              formatMaxMs(handlerReturnToPixels), "",
              "back in the event loop: flush of the X connection and the server's drawing"}
        .print();
    return failures > options.trials / 2 ? 1 : 0;
}
