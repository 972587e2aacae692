// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ServerStamps.h"

#include "bench/common/SampleSet.h"

#include <functional>
#include <optional>
#include <string>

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
        int trialCount = 100;
        bool busyCore = false;
    };
    // `<screen file> [trials] [--busy-core]`; nothing when the screen file is
    // missing.
    static std::optional<Arguments> parse(int argc, char *argv[]);

    // The time the program shows once it has taken the reaction, given the
    // server's stamps of the trial; nothing when no time can be read.
    using ShownTime = std::function<std::optional<int>(const ServerStamps::Heard &)>;

    struct Result
    {
        SampleSet shownMinusTrue;
        SampleSet distance; // |shown − true|
        SampleSet inputPart;
        SampleSet displayPart;
        int failures = 0;
        int heldOff = 0;
        int shownIsStampSpan = 0;
    };

    // `name` prefixes what is logged to standard error.
    OutsideTrials(std::string name, const PixelWatcher &centre, test::XTestKeyboard &keyboard,
                  ServerStamps &stamps);

    // Counts `trialCount` trials after the warm-up ones, with a busy loop
    // beside them if asked.
    Result run(const Arguments &arguments, const ShownTime &shown) const;

    // The two rows that split a result at the server's stamps.
    static void printServerParts(const Result &result, const std::string &load);
    // How the trials of every outside row are taken, for its last cell.
    static std::string howTaken(const Result &result, bool busyCore);
    static int exitCode(const Result &result, const Arguments &arguments);

    static constexpr int WarmUpTrials = 2;

private:
    std::string m_name;
    const PixelWatcher &m_centre;
    test::XTestKeyboard &m_keyboard;
    ServerStamps &m_stamps;
};

} // namespace zask::bench
