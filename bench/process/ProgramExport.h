// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zask::test {
class XTestKeyboard;
}

namespace zask::bench {

// The times the program took, as its own export writes them into
// LibreOffice Calc and calc_readback reads them back: the outside rows'
// reading of what the program showed, with nothing of the program in this
// process.
class ProgramExport
{
public:
    // Clicks the export button at (x, y) on the screen, waits up to three
    // minutes for `count` exported times, then closes the office and waits
    // for it to end. The times are in result order, nothing where a row
    // holds none; fewer than `count` when the export did not finish. `name`
    // prefixes what is logged to standard error.
    static std::vector<std::optional<int>> exportAndReadBack(test::XTestKeyboard &pointer, int x,
                                                             int y, pid_t program,
                                                             std::size_t count,
                                                             const std::string &name);
};

} // namespace zask::bench
