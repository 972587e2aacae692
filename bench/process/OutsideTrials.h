// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ServerStamps.h"

#include "bench/common/SampleSet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zask::test {
class XTestKeyboard;
}

namespace zask::bench {

class PixelWatcher;

// What the outside benchmarks share: how they are called, and the trials
// themselves, run from this process against a program or client in a
// process of its own. A trial presses the space bar to arm, waits for the
// watched pixel to lose and then regain the target's yellow, presses again
// 150-350 ms after it saw the yellow, and compares the shown time with the
// true one, the press's flush less the yellow's reading.
class OutsideTrials
{
public:
    struct Arguments
    {
        int trialCount = 40;
        bool busyCore = false;
        // Another build's zask in place of this one's, for an A/B pair.
        std::string program;
    };
    // `<screen file> [trials] [--busy-core] [--program <zask>]`; nothing when
    // the screen file or the program's path is missing.
    static std::optional<Arguments> parse(int argc, char *argv[]);

    // One reaction, as this process took it.
    struct Trial
    {
        std::int64_t seenNs = 0;    // the watcher's reading of the yellow
        std::int64_t pressedNs = 0; // the reaction press's flush
        ServerStamps::Heard stamps;
        bool warmUp = false;
        // The watcher was off the processor before it saw the target, so
        // the target's coming is not known to the tenth of a millisecond.
        bool heldOff = false;
    };

    struct Run
    {
        // Every reaction pressed, in order: the program's result list.
        std::vector<Trial> trials;
        // A trial went wrong; the reactions after it would not line up.
        bool broken = false;
    };

    struct Result
    {
        SampleSet shownMinusTrue;
        SampleSet distance; // |shown − true|
        SampleSet inputPart;
        SampleSet displayPart;
        int heldOff = 0;
        int unread = 0;
        int shownIsStampSpan = 0;
    };

    // `name` prefixes what is logged to standard error.
    OutsideTrials(std::string name, const PixelWatcher &centre, test::XTestKeyboard &keyboard,
                  ServerStamps &stamps);

    // Counts `trialCount` trials after the warm-up ones, with a busy loop
    // beside them if asked; held-off trials are made up for, within limits.
    Run run(const Arguments &arguments) const;

    // The trials against the times shown for them, one for each trial.
    Result evaluate(const Run &run, const std::vector<std::optional<int>> &shownMs) const;

    // What the rows of one outside result say besides the figures: the
    // three rows' measures, the first row's target and the conditions each
    // row was taken under. How they are taken is bench/README.md's, under
    // the first row's measure.
    struct Rows
    {
        std::string measure;
        std::string target;
        // The two readings the shown time is the span of where it is
        // exactly that ("the server's two stamps"); empty where it always is.
        std::string span;
        // The rounding a shown time may fall short of the true one by
        // ("the stamps'"); where set, the row says the least shown − true
        // and how many trials fell shorter than that.
        std::string rounding;
        std::string conditions;
        std::string inputMeasure;
        std::string inputConditions;
        std::string displayMeasure;
        std::string displayConditions;
    };
    // The result's row, and the two that split it into input and display.
    static void printRows(const Result &result, const Rows &rows);
    static int exitCode(const Run &run, const Result &result, const Arguments &arguments);

    static constexpr int WarmUpTrials = 2;

private:
    std::string m_name;
    const PixelWatcher &m_centre;
    test::XTestKeyboard &m_keyboard;
    ServerStamps &m_stamps;
};

} // namespace zask::bench
