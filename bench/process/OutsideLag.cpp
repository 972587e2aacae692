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
//   bench_outsidelag <screen file> [trials] [--busy-core]
//
// With --busy-core a child process spins for the whole run, keeping one of
// the machine's processors busy wherever the scheduler puts it.

#include "ChildProgram.h"
#include "OutsideTrials.h"
#include "ProgramWindow.h"
#include "ServerStamps.h"

#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zask::bench;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

namespace {

// The export's first result row; its first column holds the milliseconds.
constexpr int FirstResultRow = 4;

// What calc_readback prints of the office on `pipe`, or nothing when no
// office answers there yet.
std::optional<std::string> readBack(const std::string &pipe, bool close)
{
    // Its complaints while the office is still coming up say nothing.
    const std::string command = std::string("'") + ZASK_CALC_READBACK + "' '" + pipe + "'" +
                                (close ? " --close" : " 2>/dev/null");
    FILE *output = ::popen(command.c_str(), "r");
    if (!output)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, output)) > 0)
        text.append(buffer, read);
    return ::pclose(output) == 0 ? std::optional(text) : std::nullopt;
}

// The exported milliseconds by row, from calc_readback's "<row> <column>
// <kind> <weight> <text>" lines.
std::vector<std::optional<int>> exportedTimes(const std::string &cells)
{
    std::vector<std::optional<int>> times;
    std::size_t start = 0;
    while (start < cells.size()) {
        const std::size_t end = cells.find('\n', start);
        const std::string line = cells.substr(start, end - start);
        start = end == std::string::npos ? cells.size() : end + 1;
        int row = 0, column = 0, ms = 0;
        char weight[16];
        if (std::sscanf(line.c_str(), "%d %d number %15s %d", &row, &column, weight, &ms) == 4 &&
            column == 1 && row >= FirstResultRow) {
            if (times.size() < std::size_t(row - FirstResultRow + 1))
                times.resize(row - FirstResultRow + 1);
            times[row - FirstResultRow] = ms;
        }
    }
    return times;
}

// Whether a live process (not a zombie) listens on `pipe`: the office the
// program started, as /proc shows it.
bool officeRunsOn(const std::string &pipe)
{
    const std::string accept = "pipe,name=" + pipe + ";";
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream cmdline(entry.path() / "cmdline");
        const std::string arguments((std::istreambuf_iterator<char>(cmdline)),
                                    std::istreambuf_iterator<char>());
        if (arguments.find(accept) != std::string::npos)
            return true;
    }
    return false;
}

// A home of the run's own, so that the office the program starts makes its
// profile there and leaves the user's alone.
class PrivateHome
{
public:
    PrivateHome()
    {
        std::string path =
            (std::filesystem::temp_directory_path() / "zask-outside.XXXXXX").string();
        if (!::mkdtemp(path.data()))
            throw std::runtime_error("cannot make a home for the program");
        m_path = path;
        ::setenv("HOME", m_path.c_str(), 1);
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            ::unsetenv(variable);
    }
    ~PrivateHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

private:
    std::string m_path;
};

} // namespace

int main(int argc, char *argv[])
{
    const std::optional<OutsideTrials::Arguments> arguments = OutsideTrials::parse(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "usage: %s <Xvfb screen file> [trials] [--busy-core]\n", argv[0]);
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

    ChildProgram zask(ZASK_EXECUTABLE);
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
    keyboard.movePointerTo(window->exportButtonX(), window->exportButtonY());
    sleepForNs(300 * Millisecond);
    keyboard.clickButton(1);
    const std::string pipe = "zask-calc-" + std::to_string(zask.pid());
    std::vector<std::optional<int>> shown;
    const std::int64_t deadline = monotonicNs() + 180 * Second;
    while (shown.size() < run.trials.size() && monotonicNs() < deadline) {
        sleepForNs(Second);
        if (const std::optional<std::string> cells = readBack(pipe, false))
            shown = exportedTimes(*cells);
    }
    readBack(pipe, true);
    // Its profile lives in the home that goes with this process.
    const std::int64_t officeDeadline = monotonicNs() + 30 * Second;
    while (officeRunsOn(pipe) && monotonicNs() < officeDeadline)
        sleepForNs(100 * Millisecond);
    if (officeRunsOn(pipe))
        std::fprintf(stderr, "outside lag: the office on %s did not end\n", pipe.c_str());
    zask.end();
    if (shown.size() != run.trials.size()) {
        // Then no time can be matched to its reaction.
        std::fprintf(stderr, "outside lag: %zu times exported for %zu reactions\n", shown.size(),
                     run.trials.size());
        return 1;
    }

    const OutsideTrials::Result result = trials.evaluate(run, shown);
    const std::string load = arguments->busyCore ? ", one core kept busy" : "";
    ResultRow{"Outside: shown − true reaction time" + load,
              formatMs(result.shownMinusTrue.median()),
              formatMs(result.distance.percentile(0.95)) + " (p95 of |shown − true|), " +
                  formatMs(result.distance.maximum()) + " (max)",
              "median within ±0.3 ms, p95 ≤ 1.0 ms",
              OutsideTrials::howTaken(result, arguments->busyCore) +
                  "; the built zask as its own process, its times read back from its own export "
                  "into Calc; the time was the span between the server's two stamps in " +
                  std::to_string(result.shownIsStampSpan) + " of the counted trials"}
        .print();
    OutsideTrials::printServerParts(result, load);
    return OutsideTrials::exitCode(run, result, *arguments);
}
