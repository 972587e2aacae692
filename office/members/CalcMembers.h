// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automation/Types.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// The members each object of "Excel.Application" answers, a table an object:
// its name, how it is called and how many arguments it takes. The Calc
// server's objects answer by these tables, and so does the recording server
// that stands in for them in the tests, so the stand-in cannot come to answer
// a name, a kind of call or a count the server does not.
namespace zask::calc {

enum class CallKind
{
    // Set with one value, no result.
    PropertyPut,
    // Read or called, giving a result.
    Get,
};

struct Member
{
    // Looked up regardless of case, as automation names are.
    std::u16string_view name;
    CallKind kind;
    // A put's one value counts as its argument.
    automation::UINT argumentCount;
};

// A member's dispatch identifier is its position in its table plus one.
constexpr automation::DISPID dispatchIdOf(std::size_t position)
{
    return static_cast<automation::DISPID>(position) + 1;
}

// The position of the member an identifier names in a table of this size, or
// the size where it names none.
constexpr std::size_t positionOf(automation::DISPID id, std::size_t tableSize)
{
    return id >= 1 && static_cast<std::size_t>(id) <= tableSize ? static_cast<std::size_t>(id) - 1
                                                                : tableSize;
}

// The identifier of the member `name` names in `table`, looked up regardless
// of case as automation names are (the tables' names are ASCII), or nothing
// where it names none.
inline std::optional<automation::DISPID> dispatchIdNamed(std::span<const Member> table,
                                                         const automation::OLECHAR *name)
{
    if (!name)
        return std::nullopt;
    const auto fold = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    };
    const auto isNamed = [&](std::u16string_view known) {
        const automation::OLECHAR *given = name;
        for (char16_t c : known) {
            if (*given == 0 || fold(c) != fold(*given))
                return false;
            ++given;
        }
        return *given == 0;
    };
    for (std::size_t position = 0; position < table.size(); ++position) {
        if (isNamed(table[position].name))
            return dispatchIdOf(position);
    }
    return std::nullopt;
}

// The application: whether it is shown, and its workbooks.
enum ApplicationMember : std::size_t
{
    Visible,
    Workbooks,
};
inline constexpr Member applicationMembers[] = {
    {u"Visible", CallKind::PropertyPut, 1},
    {u"Workbooks", CallKind::Get, 0},
};
static_assert(applicationMembers[Visible].name == u"Visible" &&
              applicationMembers[Workbooks].name == u"Workbooks");

// The workbooks collection: `Add` opens a new workbook.
inline constexpr Member workbooksMembers[] = {
    {u"Add", CallKind::Get, 0},
};

// One workbook.
inline constexpr Member workbookMembers[] = {
    {u"ActiveSheet", CallKind::Get, 0},
};

// One worksheet: `Cells(row, column)`, a range of that one cell.
inline constexpr Member worksheetMembers[] = {
    {u"Cells", CallKind::Get, 2},
};

// A range of one cell: its value (a text or a 32-bit integer) and its font.
enum RangeMember : std::size_t
{
    Value,
    Font,
};
inline constexpr Member rangeMembers[] = {
    {u"Value", CallKind::PropertyPut, 1},
    {u"Font", CallKind::Get, 0},
};
static_assert(rangeMembers[Value].name == u"Value" && rangeMembers[Font].name == u"Font");

// The font of a one-cell range.
enum FontMember : std::size_t
{
    Bold,
};
inline constexpr Member fontMembers[] = {
    {u"Bold", CallKind::PropertyPut, 1},
};
static_assert(fontMembers[Bold].name == u"Bold");

} // namespace zask::calc
