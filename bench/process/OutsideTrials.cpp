// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OutsideTrials.h"

#include "BusyCore.h"

#include "XTestKeyboard.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ReactionSchedule.h"
#include "bench/common/ResultTable.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zask::bench {

namespace {

// A trial whose watcher was kept off the processor longer than this before it
// saw the target does not know when the target came, and is not counted.
constexpr std::int64_t LongestWatchGapNs = Millisecond;

} // namespace

std::optional<OutsideTrials::Arguments> OutsideTrials::parse(int argc, char *argv[])
{
    if (argc < 2)
        return std::nullopt;
    Arguments arguments;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy-core") == 0)
            arguments.busyCore = true;
        else
            arguments.trialCount = std::max(1, std::atoi(argv[i]));
    }
    return arguments;
}

OutsideTrials::OutsideTrials(std::string name, const PixelWatcher &centre,
                             test::XTestKeyboard &keyboard, ServerStamps &stamps)
    : m_name(std::move(name)), m_centre(centre), m_keyboard(keyboard), m_stamps(stamps)
{
}

OutsideTrials::Result OutsideTrials::run(const Arguments &arguments, const ShownTime &shown) const
{
    std::optional<BusyCore> busy;
    if (arguments.busyCore)
        busy.emplace();
    const char *name = m_name.c_str();

    Result result;
    // Trials left out are made up for, within limits.
    for (int trial = 0; trial < WarmUpTrials + 2 * arguments.trialCount &&
                        int(result.shownMinusTrue.size()) < arguments.trialCount;
         ++trial) {
        m_stamps.take();
        m_keyboard.press(XK_space); // armed: the target goes
        m_keyboard.release(XK_space);
        if (!m_centre.waitFor([](std::uint32_t rgb) { return !PixelWatcher::isTargetYellow(rgb); },
                              2 * Second)) {
            ++result.failures;
            std::fprintf(stderr, "%s: trial %d was not armed\n", name, trial);
            continue;
        }
        std::int64_t beforePixelsNs = 0;
        const std::optional<std::int64_t> pixelsNs =
            m_centre.waitFor(PixelWatcher::isTargetYellow, 6 * Second, &beforePixelsNs);
        if (!pixelsNs) {
            ++result.failures;
            std::fprintf(stderr, "%s: in trial %d the target never came up\n", name, trial);
            continue;
        }
        sleepUntilNs(*pixelsNs + reactionNs(trial));
        const test::XTestKeyboard::Sent press = m_keyboard.press(XK_space);
        sleepForNs(30 * Millisecond);
        m_keyboard.release(XK_space);

        const ServerStamps::Heard heard = m_stamps.take();
        const std::optional<int> shownMs = shown(heard);
        if (!shownMs) {
            ++result.failures;
            std::fprintf(stderr, "%s: trial %d shows no time that can be read\n", name, trial);
            continue;
        }
        const double trueMs = nsToMs(press.flushedNs - *pixelsNs);
        const double errorMs = *shownMs - trueMs;
        const bool stamped = heard.press && heard.drawing;
        const double inputMs = stamped ? double(*heard.press) - nsToMs(press.flushedNs) : 0;
        const double displayMs = stamped ? nsToMs(*pixelsNs) - double(*heard.drawing) : 0;
        std::fprintf(stderr, "%s %3d%s: shown %d ms, true %.3f ms, shown−true %+.3f ms", name,
                     trial - WarmUpTrials + 1, trial < WarmUpTrials ? " (warm-up)" : "", *shownMs,
                     trueMs, errorMs);
        if (stamped)
            std::fprintf(stderr, "; press stamp − flush %+.3f ms, seen − drawing stamp %+.3f ms",
                         inputMs, displayMs);
        std::fputc('\n', stderr);
        if (trial < WarmUpTrials)
            continue;
        if (*pixelsNs - beforePixelsNs > LongestWatchGapNs) {
            ++result.heldOff;
            std::fprintf(stderr,
                         "%s: not counted, the target came some time in the %.3f ms before it "
                         "was seen\n",
                         name, nsToMs(*pixelsNs - beforePixelsNs));
            continue;
        }
        result.shownMinusTrue.add(errorMs);
        result.distance.add(std::fabs(errorMs));
        if (stamped) {
            result.inputPart.add(inputMs);
            result.displayPart.add(displayMs);
            if (std::uint32_t(*shownMs) == *heard.press - *heard.drawing)
                ++result.shownIsStampSpan;
        }
    }
    if (result.failures)
        std::fprintf(stderr, "%s: %d trials gave no reading\n", name, result.failures);
    return result;
}

void OutsideTrials::printServerParts(const Result &result, const std::string &load)
{
    ResultRow{"  of it, input: XTest press flushed → the press's server stamp" + load,
              formatMs(result.inputPart.median()), formatP95AndMaxMs(result.inputPart), "",
              "the same trials, the press's time stamp as this process hears it beside the "
              "program, against CLOCK_MONOTONIC before XFlush: the X server's time to take the "
              "press in, less the millisecond's rounding (0.5 ms on average)"}
        .print();
    ResultRow{"  of it, display: the drawing's server stamp → yellow seen" + load,
              formatMs(result.displayPart.median()), formatP95AndMaxMs(result.displayPart), "",
              "the same trials, the stamp of the property change queued ahead of the target's "
              "drawing, heard beside the program, to the watcher's reading: the X server's "
              "drawing after its stamp, plus the millisecond's rounding (0.5 ms on average)"}
        .print();
}

std::string OutsideTrials::howTaken(const Result &result, bool busyCore)
{
    return std::to_string(result.shownMinusTrue.size()) + " trials after " +
           std::to_string(WarmUpTrials) +
           " warm-up ones; the XTest space bar from this process's connection 150–350 ms after "
           "the yellow centre pixel was seen in the screen file" +
           (busyCore ? "; a busy loop in a process of its own, not pinned" : "") + "; " +
           std::to_string(result.heldOff) +
           " trials not counted, their watcher held off the processor for over 1 ms before it "
           "saw the target";
}

int OutsideTrials::exitCode(const Result &result, const Arguments &arguments)
{
    return result.failures > arguments.trialCount / 10 ||
                   int(result.shownMinusTrue.size()) < arguments.trialCount
               ? 1
               : 0;
}

} // namespace zask::bench
