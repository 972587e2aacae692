// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reaction time the program shows against the true one: a key is pressed
// through XTest at a known time after the target's yellow reached the
// framebuffer, and the shown time (stop tick − start tick) is set against
// press time − time the pixels appeared. Both ticks are the X server's stamps
// where the program gets them: the start of the target's drawing and the
// press. The difference splits along them: start tick → pixels and press →
// stop tick. Beside it, the two spans those stamps take out of the reckoning:
// from the clock read before drawing to the pixels, and from the press to its
// handling.

#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"
#include "bench/common/InProcessTrialWindow.h"
#include "bench/common/MainLoopWait.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWait.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ReactionSchedule.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"

#include <QApplication>
#include <QTimer>

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace zask::bench;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

namespace {

constexpr int WarmUpTrials = 2;

// How far the engine's millisecond tick lies after a moment taken in
// nanoseconds on the same clock; the tick wraps, the nanoseconds do not.
double ticksAfterMs(quint32 tick, std::int64_t momentNs)
{
    const std::int64_t wholeMs = momentNs / 1'000'000;
    return double(static_cast<qint32>(tick - quint32(std::uint64_t(wholeMs)))) -
           double(momentNs - wholeMs * 1'000'000) / 1e6;
}

struct Trial
{
    std::optional<std::int64_t> pixelsNs;
    XTestKeyboard::Sent press{};
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <Xvfb screen file> [trials]\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    const XvfbFramebuffer screen(argv[1]);
    const int trialCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    XTestKeyboard keyboard;

    InProcessTrialWindow window;
    if (!window.showAndSettle()) {
        std::fprintf(stderr, "input lag: the window was not shown\n");
        return 1;
    }
    const QPoint centre = window.targetCentre();
    // The X server draws the pointer into its framebuffer: it rests on the
    // window, which has the keyboard, but well off the target.
    keyboard.movePointerTo(centre.x() - PixelWatcher::PointerOffTarget, centre.y());
    const PixelWatcher watcher(screen, centre.x(), centre.y());

    SampleSet shownMinusTrue, startToPixels, pressToStop, pressToServerDone, startTickToPixels,
        pressToStopTick;
    int failures = 0;
    for (int trial = 0; trial < WarmUpTrials + trialCount; ++trial) {
        window.trigger(); // armed
        watchWhileLoopRuns(watcher,
                           [](std::uint32_t rgb) { return !PixelWatcher::isTargetYellow(rgb); });
        // The real delay is two seconds at least: what the window does in its
        // first moments after arming is done before the target comes up.
        runEventLoopFor(300);

        const std::size_t startReading = window.ticks.readingsNs().size();
        MainLoopWait stopped;
        // The reaction is the reading after which the engine shows a result;
        // the one taken when the server's stamp of the drawing comes is not.
        window.ticks.afterReading = [&] {
            QMetaObject::invokeMethod(
                &application,
                [&] {
                    if (window.engine().state() == zask::TrialEngine::State::Result)
                        stopped.release();
                },
                Qt::QueuedConnection);
        };
        Trial taken;
        std::thread user([&] {
            taken.pixelsNs =
                watcher.waitFor([](std::uint32_t rgb) { return PixelWatcher::isTargetYellow(rgb); },
                                WatchTimeoutNs);
            if (!taken.pixelsNs) {
                stopped.release();
                return;
            }
            sleepUntilNs(*taken.pixelsNs + reactionNs(trial));
            taken.press = keyboard.press(XK_space);
            sleepForNs(30'000'000);
            keyboard.release(XK_space);
        });
        QTimer::singleShot(0, &application, [&] { window.expireDelay(); });
        const bool reacted = stopped.run(5000);
        user.join();
        window.ticks.afterReading = nullptr;
        runEventLoopFor(20);

        const int shownMs = shownMilliseconds(window.timePanelText());
        if (!reacted || !taken.pixelsNs || shownMs < 0 ||
            window.ticks.readingsNs().size() < startReading + 2 ||
            window.engine().state() != zask::TrialEngine::State::Result) {
            ++failures;
            std::fprintf(stderr, "input lag: trial %d gave no reading\n", trial);
            // A target left up waits for its reaction; taking it here keeps
            // the next trial in step.
            if (window.engine().state() == zask::TrialEngine::State::TargetUp)
                window.trigger();
            continue;
        }
        if (trial < WarmUpTrials)
            continue;
        const std::int64_t startNs = window.ticks.readingsNs()[startReading];
        const std::int64_t stopNs = window.ticks.readingsNs().back();
        const double trueMs = nsToMs(taken.press.flushedNs - *taken.pixelsNs);
        shownMinusTrue.add(shownMs - trueMs);
        startTickToPixels.add(-ticksAfterMs(window.engine().startTick(), *taken.pixelsNs));
        pressToStopTick.add(ticksAfterMs(window.engine().stopTick(), taken.press.flushedNs));
        startToPixels.add(nsToMs(*taken.pixelsNs - startNs));
        pressToStop.add(nsToMs(stopNs - taken.press.flushedNs));
        pressToServerDone.add(nsToMs(taken.press.processedNs - taken.press.flushedNs));
        std::fprintf(stderr,
                     "input lag %2d: shown %d ms, true %.3f ms, shown−true %+.3f ms, "
                     "press→handled %.3f ms\n",
                     trial - WarmUpTrials + 1, shownMs, trueMs, shownMs - trueMs,
                     nsToMs(stopNs - taken.press.flushedNs));
    }

    const std::string trials = std::to_string(shownMinusTrue.size()) + " trials after " +
                               std::to_string(WarmUpTrials) + " warm-up ones";
    ResultRow{"Shown − true reaction time", formatMs(shownMinusTrue.median()),
              formatP95AndMaxMs(shownMinusTrue), "median ≤ 1.5 ms, p95 ≤ 3 ms",
              trials + "; XTest space bar from its own X connection and thread, 150–350 ms "
                       "after the yellow centre pixel was seen in the framebuffer; shown = "
                       "the time panel's ms"}
        .print();
    ResultRow{"  of it, display: start tick → yellow seen", formatMs(startTickToPixels.median()),
              formatP95AndMaxMs(startTickToPixels), "",
              "the same trials: the engine's start tick, the server's stamp of the drawing "
              "where it came, to the poller's reading; in whole ticks against nanoseconds"}
        .print();
    ResultRow{"  of it, input: XTest press flushed → stop tick", formatMs(pressToStopTick.median()),
              formatP95AndMaxMs(pressToStopTick), "",
              "CLOCK_MONOTONIC before XFlush to the engine's stop tick, the press's own stamp; "
              "the X server's time to take the press in, less the tick's rounding"}
        .print();
    ResultRow{"  taken out: clock read before drawing → yellow seen",
              formatMs(startToPixels.median()), formatP95AndMaxMs(startToPixels), "",
              "the same trials: the engine's reading as the target comes up to the poller's; "
              "counted only where the server's stamp of the drawing does not come"}
        .print();
    ResultRow{"  taken out: XTest press flushed → clock read handling it",
              formatMs(pressToStop.median()), formatP95AndMaxMs(pressToStop), "",
              "CLOCK_MONOTONIC before XFlush to the engine's reading in the reaction; counted "
              "only where the press's own stamp is not used"}
        .print();
    ResultRow{"  beside it: round trip of the XTest connection",
              formatMs(pressToServerDone.median()),
              formatMs(pressToServerDone.percentile(0.95)) + " (p95)", "",
              "XFlush + XSync right after the press: one X request answered, for scale"}
        .print();
    if (failures)
        std::fprintf(stderr, "input lag: %d trials gave no reading\n", failures);
    return failures > trialCount / 2 ? 1 : 0;
}
