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

// Leaves argv[1] to the caller and checks only that it is there, so options start at argv[2].
// Flags and the trial count may come in any order, and a later one overrides an earlier one of its
// kind. An argument that is neither flag is read as the trial count; atoi gives 0 where it finds
// no number, which is raised to 1.
std::optional<OutsideTrials::Arguments> OutsideTrials::parse(int argc, char *argv[])
{
    if (argc < 2)
        return std::nullopt;
    Arguments arguments;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy-core") == 0)
            arguments.busyCore = true;
        else if (std::strcmp(argv[i], "--program") == 0) {
            // Steps onto the flag's value, so the loop does not read it again as a trial count; a
            // flag that comes last has no value and fails the parse.
            if (++i == argc)
                return std::nullopt;
            arguments.program = argv[i];
        } else
            arguments.trialCount = std::max(1, std::atoi(argv[i]));
    }
    return arguments;
}

OutsideTrials::OutsideTrials(std::string name, const PixelWatcher &centre,
                             test::XTestKeyboard &keyboard, ServerStamps &stamps)
    : m_name(std::move(name)), m_centre(centre), m_keyboard(keyboard), m_stamps(stamps)
{
}

// Each trial arms with one press, waits for the target to go and come back, then presses again
// after the scheduled delay. A wait that runs out ends the run as broken, with the trials taken so
// far still in it.
OutsideTrials::Run OutsideTrials::run(const Arguments &arguments) const
{
    // Lives until the function returns, so the load covers the warm-up trials as well as the
    // counted ones.
    std::optional<BusyCore> busy;
    if (arguments.busyCore)
        busy.emplace();
    const char *name = m_name.c_str();

    Run run;
    // Counts only trials that are neither warm-up nor held off; held-off ones are made up for from
    // the extra quarter. Asked for 100, the loop may take 25 more; asked for 3, the integer
    // division leaves none to spare.
    int counted = 0;
    // A quarter more at most, so that a loaded machine cannot stretch the run
    // without end.
    const int mostTrials = WarmUpTrials + arguments.trialCount + arguments.trialCount / 4;
    for (int trial = 0; trial < mostTrials && counted < arguments.trialCount; ++trial) {
        // The result is dropped, so that stamps heard before this trial are not taken for its own
        // further down.
        m_stamps.take();
        m_keyboard.press(XK_space); // armed: the target goes
        m_keyboard.release(XK_space);
        // Yellow must be seen gone first, or the next wait could return at once on the previous
        // target.
        if (!m_centre.waitFor([](std::uint32_t rgb) { return !PixelWatcher::isTargetYellow(rgb); },
                              2 * Second)) {
            std::fprintf(stderr, "%s: trial %d was not armed\n", name, trial);
            run.broken = true;
            break;
        }
        // Receives the time of the watcher's last look before the yellow one: the target came
        // somewhere between the two.
        std::int64_t beforePixelsNs = 0;
        const std::optional<std::int64_t> pixelsNs =
            m_centre.waitFor(PixelWatcher::isTargetYellow, 6 * Second, &beforePixelsNs);
        if (!pixelsNs) {
            std::fprintf(stderr, "%s: in trial %d the target never came up\n", name, trial);
            run.broken = true;
            break;
        }
        // Waking late does no harm to the measure, since the true time is reckoned from the flush
        // of the press and not from the planned moment.
        sleepUntilNs(*pixelsNs + reactionNs(trial));
        const test::XTestKeyboard::Sent press = m_keyboard.press(XK_space);
        sleepForNs(30 * Millisecond);
        m_keyboard.release(XK_space);

        Trial taken;
        taken.seenNs = *pixelsNs;
        taken.pressedNs = press.flushedNs;
        taken.stamps = m_stamps.take();
        taken.warmUp = trial < WarmUpTrials;
        // A gap of 1.4 ms holds the trial off, while one of exactly 1 ms still counts.
        taken.heldOff = *pixelsNs - beforePixelsNs > LongestWatchGapNs;
        if (taken.heldOff && !taken.warmUp)
            std::fprintf(stderr,
                         "%s %d: not counted, the target came some time in the %.3f ms before "
                         "it was seen\n",
                         name, trial + 1, nsToMs(*pixelsNs - beforePixelsNs));
        if (!taken.warmUp && !taken.heldOff)
            ++counted;
        // Warm-up and held-off trials are kept too: the program times these reactions as well, and
        // evaluate() pairs times with trials by position alone.
        run.trials.push_back(taken);
        // The reaction is taken before the next arming press, which comes
        // after it on the same connection; the pause keeps the two apart
        // as a hand would.
        sleepForNs(50 * Millisecond);
    }
    return run;
}

// Expects shownMs in the order of the trials; an entry missing at the end is treated like one that
// could not be read.
OutsideTrials::Result OutsideTrials::evaluate(const Run &run,
                                              const std::vector<std::optional<int>> &shownMs) const
{
    const char *name = m_name.c_str();
    Result result;
    for (std::size_t i = 0; i < run.trials.size(); ++i) {
        const Trial &trial = run.trials[i];
        const std::optional<int> shown = i < shownMs.size() ? shownMs[i] : std::nullopt;
        if (!shown) {
            std::fprintf(stderr, "%s %zu: no shown time\n", name, i + 1);
            // Only a trial that would have counted makes the result incomplete, and so fails
            // exitCode().
            if (!trial.warmUp && !trial.heldOff)
                ++result.unread;
            continue;
        }
        const double trueMs = nsToMs(trial.pressedNs - trial.seenNs);
        // Positive when the program shows too long a time: seen at 1000.4 ms and pressed at 1250.9
        // ms is truly 250.5 ms, so 251 shown gives +0.5 ms.
        const double errorMs = *shown - trueMs;
        const ServerStamps::Heard &heard = trial.stamps;
        const bool stamped = heard.press && heard.drawing;
        // The server's stamps are whole milliseconds of CLOCK_MONOTONIC, the
        // clock of the flush and the watcher's reading.
        const double inputMs = stamped ? double(*heard.press) - nsToMs(trial.pressedNs) : 0;
        // Where the shown time equals the span of the stamps, the input and display parts add up
        // to the error exactly. Either can come out slightly negative from the whole milliseconds:
        // a press flushed at 5000.3 ms and stamped 5000 gives an input part of −0.3 ms.
        const double displayMs = stamped ? nsToMs(trial.seenNs) - double(*heard.drawing) : 0;
        std::fprintf(stderr, "%s %3zu%s%s: shown %d ms, true %.3f ms, shown−true %+.3f ms", name,
                     i + 1, trial.warmUp ? " (warm-up)" : "", trial.heldOff ? " (held off)" : "",
                     *shown, trueMs, errorMs);
        if (stamped)
            std::fprintf(stderr, "; press stamp − flush %+.3f ms, seen − drawing stamp %+.3f ms",
                         inputMs, displayMs);
        std::fputc('\n', stderr);
        if (trial.warmUp)
            continue;
        if (trial.heldOff) {
            ++result.heldOff;
            continue;
        }
        result.shownMinusTrue.add(errorMs);
        result.distance.add(std::fabs(errorMs));
        // A trial lacking either stamp still counts towards the error but adds to neither part, so
        // those two sets may be smaller.
        if (stamped) {
            result.inputPart.add(inputMs);
            result.displayPart.add(displayMs);
            // Exact, without tolerance: stamps of 5000 and 5251 match 251 shown, but not 250.
            if (std::uint32_t(*shown) == *heard.press - *heard.drawing)
                ++result.shownIsStampSpan;
        }
    }
    return result;
}

void OutsideTrials::printRows(const Result &result, const Rows &rows)
{
    const auto [low, high] = result.shownMinusTrue.medianInterval();
    std::string spread = formatMs(result.distance.percentile(0.95)) + " (p95 of |shown − true|), " +
                         formatMs(result.distance.maximum()) + " (max)";
    std::string counts = std::to_string(result.shownMinusTrue.size()) + " trials after " +
                         std::to_string(WarmUpTrials) + " warm-up ones, " +
                         std::to_string(result.heldOff) +
                         " held off and not counted; the median within " + formatMs(low) + " … " +
                         formatMs(high) + " with 95 % confidence";
    // A caller that names no rounding gets neither the least error nor the count of times shown
    // too short.
    if (!rows.rounding.empty()) {
        // The readings are whole milliseconds, so their span can fall short
        // of the true time by less than one; anything more is a time shown
        // too short.
        spread += ", " + formatMs(result.shownMinusTrue.minimum()) + " (least shown − true)";
        // An error of −1.3 ms is counted here, one of −0.6 ms is not.
        const std::size_t tooShort = result.shownMinusTrue.countBelow(-1.0);
        counts = (tooShort == 0 ? std::string("no trial") : std::to_string(tooShort) + " trials") +
                 " shorter than true by more than " + rows.rounding + " 1 ms; " + counts;
    }
    if (!rows.span.empty())
        counts += "; the time was the span of " + rows.span + " in " +
                  std::to_string(result.shownIsStampSpan) + " of them";
    if (!rows.conditions.empty())
        counts += "; " + rows.conditions;
    ResultRow{rows.measure, formatMs(result.shownMinusTrue.median()), spread, rows.target, counts}
        .print();
    const auto conditions = [](const std::string &these) {
        return "the same trials" + (these.empty() ? std::string() : "; " + these);
    };
    ResultRow{rows.inputMeasure, formatMs(result.inputPart.median()),
              formatP95AndMaxMs(result.inputPart), "", conditions(rows.inputConditions)}
        .print();
    ResultRow{rows.displayMeasure, formatMs(result.displayPart.median()),
              formatP95AndMaxMs(result.displayPart), "", conditions(rows.displayConditions)}
        .print();
}

// The count is doubled instead of halving the request, which keeps odd numbers exact: of 5 asked
// for, 3 counted pass and 2 fail. A single unread time fails the run however many others counted.
int OutsideTrials::exitCode(const Run &run, const Result &result, const Arguments &arguments)
{
    // Fewer than asked for stand in the row's own count; fewer than half is
    // no longer the measure asked for.
    return run.broken || result.unread > 0 ||
                   2 * int(result.shownMinusTrue.size()) < arguments.trialCount
               ? 1
               : 0;
}

} // namespace zask::bench
