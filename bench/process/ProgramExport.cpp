// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramExport.h"

#include "XTestKeyboard.h"
#include "bench/common/MonotonicClock.h"
#include "outside/OutsideContract.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zask::bench {

namespace {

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
            column == 1 && row >= outside::FirstResultRow) {
            const std::size_t index = std::size_t(row - outside::FirstResultRow);
            if (times.size() < index + 1)
                times.resize(index + 1);
            times[index] = ms;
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

} // namespace

std::vector<std::optional<int>> ProgramExport::exportAndReadBack(test::XTestKeyboard &pointer,
                                                                 int x, int y, pid_t program,
                                                                 std::size_t count,
                                                                 const std::string &name)
{
    pointer.movePointerTo(x, y);
    sleepForNs(300 * Millisecond);
    pointer.clickButton(1);
    const std::string pipe = "zask-calc-" + std::to_string(program);
    std::vector<std::optional<int>> shown;
    const std::int64_t deadline = monotonicNs() + 180 * Second;
    while (shown.size() < count && monotonicNs() < deadline) {
        sleepForNs(Second);
        if (const std::optional<std::string> cells = readBack(pipe, false))
            shown = exportedTimes(*cells);
    }
    readBack(pipe, true);
    // Its profile lives in the run's private home, which goes with the run.
    const std::int64_t officeDeadline = monotonicNs() + 30 * Second;
    while (officeRunsOn(pipe) && monotonicNs() < officeDeadline)
        sleepForNs(100 * Millisecond);
    if (officeRunsOn(pipe))
        std::fprintf(stderr, "%s: the office on %s did not end\n", name.c_str(), pipe.c_str());
    if (shown.size() != count)
        std::fprintf(stderr, "%s: %zu times exported for %zu reactions\n", name.c_str(),
                     shown.size(), count);
    return shown;
}

} // namespace zask::bench
