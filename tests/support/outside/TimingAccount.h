// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zask::test {

// The program's zask.timing account as it is read from outside: the lines
// of its standard error under the account's prefix (outside/OutsideContract.h),
// each read by one of the formats there (an outside::…Line), as the values
// its conversions printed. The one reader of the account for the tests and
// the benchmarks.
class TimingAccount
{
public:
    // The values of `line` (one line, its newline left out or not) where it
    // is the account's line of `format`: %s reads any text, %x hexadecimal
    // digits, any other conversion decimal digits.
    static std::optional<std::vector<std::string>> valuesIn(const std::string &line,
                                                            const char *format);

    // Takes a line the program wrote; false where it is none of the
    // account's, and is not kept.
    bool add(const std::string &line);
    // Takes everything the program wrote, line by line.
    void addText(const std::string &text);

    // The account's lines so far, each ending in a newline.
    const std::string &text() const { return m_text; }
    // Its lines of `format`, each as its values, in order.
    std::vector<std::vector<std::string>> linesOf(const char *format) const;
    bool has(const char *format) const { return !linesOf(format).empty(); }

private:
    std::vector<std::string> m_lines;
    std::string m_text;
};

} // namespace zask::test
