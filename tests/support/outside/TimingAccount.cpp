// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimingAccount.h"

#include "outside/OutsideContract.h"

#include <regex>
#include <sstream>

namespace zask::test {

namespace {

// Reads printed lines back into values by turning a printf format into a regular expression with
// one group per conversion. Lines that start with the account's prefix are kept as they are added,
// and a format is matched against them only when asked for. A single line can also be read without
// being kept.
std::string escaped(const std::string &literal)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(literal, special, R"(\$&)");
}

// The format after the account's prefix as a pattern of the whole line.
std::regex patternOf(const char *format)
{
    const std::string text = format;
    std::string pattern = escaped(outside::TimingLinePrefix);
    std::size_t literal = 0;
    // A format of "took %d us" becomes the prefix, "took ", "(-?[0-9]+)" and " us". A conversion
    // is '%' and the one character after it, so width and length modifiers are not understood; a
    // '%' at the very end stays literal.
    for (std::size_t at = text.find('%'); at != std::string::npos && at + 1 < text.size();
         at = text.find('%', literal)) {
        pattern += escaped(text.substr(literal, at - literal));
        const char conversion = text[at + 1];
        pattern += conversion == 's'   ? "(.*)"
                   : conversion == 'x' ? "([0-9a-f]+)"
                   : conversion == 'd' ? "(-?[0-9]+)"
                                       : "([0-9]+)";
        literal = at + 2;
    }
    pattern += escaped(text.substr(literal));
    return std::regex(pattern);
}

std::string withoutNewline(const std::string &line)
{
    return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

} // namespace

std::optional<std::vector<std::string>> TimingAccount::valuesIn(const std::string &line,
                                                                const char *format)
{
    const std::string whole = withoutNewline(line);
    // The match holds iterators into the string it was made from, so that string is a named one
    // that lives until the groups are copied.
    std::smatch match;
    if (!std::regex_match(whole, match, patternOf(format)))
        return std::nullopt;
    std::vector<std::string> values;
    // Group 0 is the whole line, so the values start at 1. A format without conversions gives an
    // empty vector, not nullopt.
    for (std::size_t i = 1; i < match.size(); ++i)
        values.push_back(match[i].str());
    return values;
}

bool TimingAccount::add(const std::string &line)
{
    const std::string whole = withoutNewline(line);
    if (whole.rfind(outside::TimingLinePrefix, 0) != 0)
        return false;
    m_lines.push_back(whole);
    m_text += whole + '\n';
    return true;
}

void TimingAccount::addText(const std::string &text)
{
    // No partial line is carried over to the next call, so text has to come in whole lines; a last
    // one without a newline still counts.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        add(line);
}

std::vector<std::vector<std::string>> TimingAccount::linesOf(const char *format) const
{
    const std::regex pattern = patternOf(format);
    std::vector<std::vector<std::string>> found;
    for (const std::string &line : m_lines) {
        std::smatch match;
        if (!std::regex_match(line, match, pattern))
            continue;
        std::vector<std::string> values;
        for (std::size_t i = 1; i < match.size(); ++i)
            values.push_back(match[i].str());
        found.push_back(values);
    }
    return found;
}

} // namespace zask::test
