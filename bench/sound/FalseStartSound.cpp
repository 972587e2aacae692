// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// How soon a false start is heard, from outside the program: the built zask
// runs as a process of its own on the private Xvfb, with a private
// PulseAudio server of its own (a null sink, libcanberra's PulseAudio
// backend), a fresh home and, for the second sound, empty data folders; the
// space bar is pressed through this process's own XTest connection, and the
// sink's monitor is recorded in 2 ms pieces. A figure is the press's flush
// to the arrival of the piece holding the sound's first sample. In each run
// the first false start comes 1 s after the window appeared, the later ones
// follow each other as soon as the sound before has ended, all between
// 0.2 and 1.2 s into a trial's delay; the target's yellow, seen in the screen
// file, tells when a trial can be ended with its reaction.
//
//   bench_falsestartsound <screen file> [false starts a run] [runs] [program]

#include "MonitorRecorder.h"
#include "PrivateSoundServer.h"
#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"
#include "bench/process/ProgramUnderTest.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

using namespace zask::bench;
using zask::test::MonitorRecorder;
using zask::test::PrivateSoundServer;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

namespace {

// Well inside the shortest delay of 2000 ms, so every press in it is a
// false start.
constexpr std::int64_t FalseStartsWithinNs = 1200 * Millisecond;
// As a hasty user's first press after arming, and late enough that the
// arming's own handling and drawing are over.
constexpr std::int64_t FalseStartsFromNs = 200 * Millisecond;
constexpr std::int64_t FirstPressAfterWindowNs = Second;

struct Heard
{
    SampleSet first;
    SampleSet later;
    int failures = 0;
};

// A run's folder, gone with the run however it ends.
struct RunFolder
{
    std::filesystem::path path;
    ~RunFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void setVariable(const std::string &pair)
{
    const std::size_t equals = pair.find('=');
    ::setenv(pair.substr(0, equals).c_str(), pair.substr(equals + 1).c_str(), 1);
}

// One run of the program: `count` false starts, in as many trials as they
// take.
void runProgram(const std::string &program, bool withTheme, int count, const PixelWatcher &centre,
                XTestKeyboard &keyboard, Heard &heard)
{
    const char *name = withTheme ? "theme" : "own sound";
    char pattern[] = "/tmp/zask-bench-sound.XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("cannot make a folder for the run");
    const RunFolder folder{pattern};
    const std::filesystem::path &work = folder.path;
    const std::filesystem::path home = work / "home";
    const std::filesystem::path emptyData = work / "share";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(emptyData);
    // The program gets this process's environment.
    setVariable("HOME=" + home.string());
    setVariable("XDG_CACHE_HOME=" + (home / ".cache").string());
    setVariable("XDG_CONFIG_HOME=" + (home / ".config").string());
    setVariable("XDG_DATA_HOME=" + (home / ".local/share").string());
    setVariable("XDG_DATA_DIRS=" +
                (withTheme ? std::string("/usr/local/share:/usr/share") : emptyData.string()));
    {
        PrivateSoundServer server((work / "sound").string());
        for (const std::string &variable : server.clientEnvironment())
            setVariable(variable);
        MonitorRecorder recorder(server);
        if (!recorder.waitUntilRecording(10 * Second))
            throw std::runtime_error("the monitor's recording never started");

        ProgramUnderTest zask(program);
        zask.waitForXWindow();
        sleepForNs(FirstPressAfterWindowNs);

        int made = 0;
        while (made < count) {
            const XTestKeyboard::Sent arm = keyboard.press(XK_space);
            keyboard.release(XK_space);
            if (!centre.waitFor(
                    [](std::uint32_t rgb) { return !PixelWatcher::isTargetYellow(rgb); },
                    2 * Second))
                throw std::runtime_error("a trial was not armed");
            sleepUntilNs(arm.flushedNs + FalseStartsFromNs);
            while (made < count && recorder.waitForQuiet(2 * Second) &&
                   monotonicNs() < arm.flushedNs + FalseStartsWithinNs) {
                const XTestKeyboard::Sent press = keyboard.press(XK_space);
                keyboard.release(XK_space);
                const std::optional<std::int64_t> arrival =
                    recorder.waitForSound(press.flushedNs, Second);
                ++made;
                if (!arrival) {
                    ++heard.failures;
                    std::fprintf(stderr, "false start sound, %s: false start %d was not heard\n",
                                 name, made);
                    continue;
                }
                const double ms = nsToMs(*arrival - press.flushedNs);
                (made == 1 ? heard.first : heard.later).add(ms);
                std::fprintf(stderr, "false start sound, %s %2d: %.3f ms\n", name, made, ms);
            }
            if (!centre.waitFor(PixelWatcher::isTargetYellow, 6 * Second))
                throw std::runtime_error("the target never came up");
            keyboard.press(XK_space); // the reaction, which ends the trial
            keyboard.release(XK_space);
        }
        zask.process().end();
    }
}

void printRows(const Heard &heard, const std::string &sound, int runs, int count)
{
    const std::string counts =
        std::to_string(runs) + " runs of " + std::to_string(count) + " false starts";
    ResultRow{"False start heard, " + sound + ": press → first sample, first after start",
              formatMs(heard.first.median()), formatMaxMs(heard.first), "as fast as the later ones",
              counts + "; the first of each run 1 s after its window came up"}
        .print();
    ResultRow{"False start heard, " + sound + ": press → first sample, later ones",
              formatMs(heard.later.median()), formatMaxMs(heard.later), "< 10 ms",
              counts + "; each as soon as the one before had ended, 0.2–1.2 s after arming" +
                  (heard.failures ? "; " + std::to_string(heard.failures) + " not heard" : "")}
        .print();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <Xvfb screen file> [false starts a run] [runs] [program]\n",
                     argv[0]);
        return 2;
    }
    const int count = argc > 2 ? std::max(2, std::atoi(argv[2])) : 20;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const std::string program = argc > 4 ? argv[4] : ZASK_EXECUTABLE;
    try {
        const XvfbFramebuffer screen(argv[1]);
        // The window comes up centred on the screen, and the screen's centre
        // lies inside the target's square.
        const PixelWatcher centre(screen, screen.width() / 2, screen.height() / 2);
        XTestKeyboard keyboard;
        keyboard.movePointerTo(screen.width() / 2 - PixelWatcher::PointerOffTarget,
                               screen.height() / 2);
        int failures = 0;
        for (const bool withTheme : {true, false}) {
            Heard heard;
            for (int run = 0; run < runs; ++run)
                runProgram(program, withTheme, count, centre, keyboard, heard);
            printRows(heard, withTheme ? "the theme's alert" : "the program's own sound", runs,
                      count);
            failures += heard.failures;
        }
        return failures ? 1 : 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "false start sound: %s\n", error.what());
        return 1;
    }
}
