// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace zask::bench {

// One row of the table bench/run.sh prints, written to standard output as a
// Markdown table row:
//   | measure | median | max/p95 | target | counts and conditions |
// The last cell holds figures, counts and the conditions the row was taken
// under; how a row is taken is said once, in bench/README.md under the
// row's measure. Everything else a benchmark says goes to standard error, so
// its standard output is nothing but rows.
struct ResultRow
{
    std::string measure;
    std::string median;
    std::string worst;
    std::string target;
    std::string counts;

    void print() const;
};

class SampleSet;

// "1.234 ms", or "n/a" for a measure without samples.
std::string formatMs(double ms, int decimals = 3);
// The worst cells: "1.234 ms (max)" and "1.234 ms (p95), 2.345 ms (max)".
std::string formatMaxMs(const SampleSet &samples, int decimals = 3);
std::string formatP95AndMaxMs(const SampleSet &samples);

} // namespace zask::bench
