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

    // The two rows that split a result at the server's stamps.
    static void printServerParts(const Result &result, const std::string &load);
    // The p95 and the max of |shown − true|, for a row's spread cell.
    static std::string spread(const Result &result);
    // How the trials of every outside row are taken, for its last cell.
    static std::string howTaken(const Result &result, bool busyCore);
    static int exitCode(const Run &run, const Result &result, const Arguments &arguments);

    static constexpr int WarmUpTrials = 2;

private:
    std::string m_name;
    const PixelWatcher &m_centre;
    test::XTestKeyboard &m_keyboard;
    ServerStamps &m_stamps;
};

} // namespace zask::bench
