// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program as the user runs it, on a private Xvfb: the time from exec
// to its first frame in the framebuffer, its CPU use while it idles in the
// Ready and the Waiting state, and its resident memory.

#include "ProcessUsage.h"
#include "ProgramUnderTest.h"

#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

using namespace zask::bench;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

namespace {

constexpr int StartCount = 5;
constexpr int ReadyWindows = 5;
constexpr std::int64_t ReadyWindowNs = 2 * Second;
constexpr int WaitingWindows = 4;
// Within the shortest delay of 2000 ms, leaving the arming itself out.
constexpr std::int64_t WaitingFromNs = 50 * Millisecond;
constexpr std::int64_t WaitingToNs = 1950 * Millisecond;

struct CpuReading
{
    std::int64_t atNs;
    std::int64_t cpuNs;
    std::int64_t statCpuNs;
    std::int64_t timeslices;
};

CpuReading readCpu(const ProcessUsage &usage)
{
    return {monotonicNs(), usage.cpuNs(), usage.statCpuNs(), usage.timeslices()};
}

double perSecond(std::int64_t count, std::int64_t spanNs)
{
    return double(count) * 1e9 / double(spanNs);
}

std::string formatRate(double perSecond)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.1f wake-ups/s", perSecond);
    return text;
}

double percent(std::int64_t part, std::int64_t whole)
{
    return 100.0 * double(part) / double(whole);
}

std::string formatPercent(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f %%", value);
    return text;
}

std::string formatMb(long kb)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", double(kb) / 1024.0);
    return text;
}

int measureIdle(pid_t pid, const SampleSet &startUpMs, const PixelWatcher &centre,
                XTestKeyboard &keyboard);

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <Xvfb screen file> [program]\n", argv[0]);
        return 2;
    }
    const std::string program = argc > 2 ? argv[2] : ZASK_EXECUTABLE;
    const XvfbFramebuffer framebuffer(argv[1]);
    // The window comes up centred on the screen, and the screen's centre lies
    // inside the target's square: the window's ground while the target is
    // hidden, yellow while it is up.
    const int centreX = framebuffer.width() / 2;
    const int centreY = framebuffer.height() / 2;
    const PixelWatcher centre(framebuffer, centreX, centreY);
    XTestKeyboard keyboard;
    // The X server draws the pointer into its framebuffer, so it must stay
    // off the watched pixel; with no window manager the keys go to the
    // window beneath it, so it rests on the window, left of the target.
    keyboard.movePointerTo(centreX - PixelWatcher::PointerOffTarget, centreY);

    // One start, unmeasured, fills the file cache and shows what the window's
    // ground looks like; a cold start after boot is not what a user repeats.
    // What the screen's centre showed instead of the window.
    const auto centreSeen = [&] {
        char seen[64];
        std::snprintf(seen, sizeof seen, "the screen's centre #%06x", centre.current());
        return std::string(seen);
    };
    const std::uint32_t emptyScreen = centre.current();
    std::uint32_t ground = 0;
    try {
        {
            ProgramUnderTest warmUp(program);
            warmUp.waitForWindow(
                [&] {
                    return centre.waitFor([&](std::uint32_t rgb) { return rgb != emptyScreen; },
                                          20 * Second);
                },
                centreSeen);
            sleepForNs(Second);
            ground = centre.current();
        }
        std::fprintf(stderr, "start-up: window ground at the screen's centre is #%06x\n", ground);
        // The window is up once its ground is at the screen's centre.
        const auto groundDrawn = [&] {
            return centre.waitFor([&](std::uint32_t rgb) { return rgb == ground; }, 20 * Second);
        };

        SampleSet startUpMs;
        for (int start = 0; start < StartCount; ++start) {
            centre.waitFor([&](std::uint32_t rgb) { return rgb != ground; }, 5 * Second);
            const std::int64_t execNs = monotonicNs();
            ProgramUnderTest zask(program);
            const std::int64_t drawnNs = *zask.waitForWindow(groundDrawn, centreSeen);
            startUpMs.add(nsToMs(drawnNs - execNs));
            std::fprintf(stderr, "start-up %d: %.1f ms\n", start + 1, nsToMs(drawnNs - execNs));
            sleepForNs(300 * Millisecond);
        }

        centre.waitFor([&](std::uint32_t rgb) { return rgb != ground; }, 5 * Second);
        ProgramUnderTest zask(program);
        zask.waitForWindow(groundDrawn, centreSeen);
        return measureIdle(zask.pid(), startUpMs, centre, keyboard);
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "start-up: %s\n", error.what());
        return 1;
    }
}

namespace {

// Its CPU use in the Ready and the Waiting state and its memory, once it is
// up, and the rows, the start-up's first.
int measureIdle(pid_t pid, const SampleSet &startUpMs, const PixelWatcher &centre,
                XTestKeyboard &keyboard)
{
    // Past the start-up's own work: fonts, icons, the first layout.
    sleepForNs(2 * Second);
    const ProcessUsage usage(pid);

    SampleSet readyPercent;
    const CpuReading readyStart = readCpu(usage);
    CpuReading windowStart = readyStart;
    for (int window = 0; window < ReadyWindows; ++window) {
        sleepUntilNs(windowStart.atNs + ReadyWindowNs);
        const CpuReading windowEnd = readCpu(usage);
        readyPercent.add(
            percent(windowEnd.cpuNs - windowStart.cpuNs, windowEnd.atNs - windowStart.atNs));
        windowStart = windowEnd;
    }
    const CpuReading readyEnd = windowStart;
    const double readyStatPercent =
        percent(readyEnd.statCpuNs - readyStart.statCpuNs, readyEnd.atNs - readyStart.atNs);
    const double readyWakeUps =
        perSecond(readyEnd.timeslices - readyStart.timeslices, readyEnd.atNs - readyStart.atNs);
    std::fprintf(stderr, "idle, Ready: %.3f ms on a CPU in %.3f s, %lld timeslices\n",
                 nsToMs(readyEnd.cpuNs - readyStart.cpuNs),
                 nsToMs(readyEnd.atNs - readyStart.atNs) / 1000,
                 static_cast<long long>(readyEnd.timeslices - readyStart.timeslices));
    const long readyRssKb = usage.statusKb("VmRSS");

    SampleSet waitingPercent;
    std::int64_t waitingStatNs = 0, waitingWallNs = 0, waitingCpuNs = 0, waitingTimeslices = 0;
    int trialsMissed = 0;
    for (int window = 0; window < WaitingWindows; ++window) {
        const std::int64_t armedNs = keyboard.press(XK_space).flushedNs;
        keyboard.release(XK_space);
        sleepUntilNs(armedNs + WaitingFromNs);
        const CpuReading from = readCpu(usage);
        sleepUntilNs(armedNs + WaitingToNs);
        const CpuReading to = readCpu(usage);
        waitingPercent.add(percent(to.cpuNs - from.cpuNs, to.atNs - from.atNs));
        waitingStatNs += to.statCpuNs - from.statCpuNs;
        waitingWallNs += to.atNs - from.atNs;
        waitingCpuNs += to.cpuNs - from.cpuNs;
        waitingTimeslices += to.timeslices - from.timeslices;
        // The target comes up; a reaction ends the trial.
        if (!centre.waitFor(PixelWatcher::isTargetYellow, 4 * Second))
            ++trialsMissed;
        sleepForNs(200 * Millisecond);
        keyboard.press(XK_space);
        keyboard.release(XK_space);
        sleepForNs(300 * Millisecond);
    }
    if (trialsMissed)
        std::fprintf(stderr,
                     "idle: in %d trials the target never came up (keys not reaching "
                     "the program?)\n",
                     trialsMissed);
    std::fprintf(stderr, "idle, Waiting: %.3f ms on a CPU in %.3f s, %lld timeslices\n",
                 nsToMs(waitingCpuNs), nsToMs(waitingWallNs) / 1000,
                 static_cast<long long>(waitingTimeslices));
    const long finalRssKb = usage.statusKb("VmRSS");
    const long peakRssKb = usage.statusKb("VmHWM");

    ResultRow{"Start-up: exec → first frame in the framebuffer", formatMs(startUpMs.median(), 1),
              formatMaxMs(startUpMs, 1), "< 500 ms",
              std::to_string(startUpMs.size()) + " starts after an unmeasured one"}
        .print();
    ResultRow{"Idle CPU, Ready", formatPercent(readyPercent.median()),
              formatPercent(readyPercent.maximum()) + " (max)", "< 0.5 %",
              std::to_string(ReadyWindows) + " windows of 2 s; utime+stime over the 10 s: " +
                  formatPercent(readyStatPercent) + "; " + formatRate(readyWakeUps)}
        .print();
    ResultRow{"Idle CPU, Waiting", formatPercent(waitingPercent.median()),
              formatPercent(waitingPercent.maximum()) + " (max)", "< 0.5 %",
              std::to_string(WaitingWindows) +
                  " trials, each 50–1950 ms after arming; utime+stime over them: " +
                  formatPercent(percent(waitingStatNs, waitingWallNs)) + "; " +
                  formatRate(perSecond(waitingTimeslices, waitingWallNs))}
        .print();
    ResultRow{"Resident memory (VmRSS)", formatMb(readyRssKb),
              formatMb(finalRssKb) + " (after the trials)", "", "Ready after start-up"}
        .print();
    ResultRow{"Peak resident memory (VmHWM)", formatMb(peakRssKb), "", "", "at the end"}.print();
    return trialsMissed ? 1 : 0;
}

} // namespace
