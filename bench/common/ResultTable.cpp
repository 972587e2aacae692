// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ResultTable.h"

#include "SampleSet.h"

#include <cmath>
#include <cstdio>

namespace zask::bench {

namespace {

// A cell must not end the row early.
std::string cell(const std::string &text)
{
    std::string escaped;
    for (char c : text) {
        // An unescaped bar would start a new column: "a|b" becomes "a\|b", and a line break
        // becomes a space.
        if (c == '|')
            escaped += "\\|";
        else if (c == '\n')
            escaped += ' ';
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

void ResultRow::print() const
{
    std::printf("| %s | %s | %s | %s | %s |\n", cell(measure).c_str(), cell(median).c_str(),
                cell(worst).c_str(), cell(target).c_str(), cell(counts).c_str());
    // Output to a pipe or file is buffered in blocks; flushing hands over each row as soon as it
    // is printed.
    std::fflush(stdout);
}

std::string formatMs(double ms, int decimals)
{
    // SampleSet gives NaN when it has no samples, so an empty measure prints as "n/a" here.
    if (std::isnan(ms))
        return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f ms", decimals, ms);
    return text;
}

std::string formatMaxMs(const SampleSet &samples, int decimals)
{
    return formatMs(samples.maximum(), decimals) + " (max)";
}

std::string formatP95AndMaxMs(const SampleSet &samples)
{
    // Both figures take the default three decimals, so they can be compared digit by digit.
    return formatMs(samples.percentile(0.95)) + " (p95), " + formatMaxMs(samples);
}

} // namespace zask::bench
