// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <rtl/ustring.hxx>

#include <string>
#include <string_view>

namespace zask {

inline std::string utf8(const rtl::OUString &text)
{
    const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

// An exception's message as a user may read it: the office appends where in
// its sources the exception was raised (" at ./dir/file.cxx:123").
inline std::string userMessage(const rtl::OUString &message)
{
    std::string text = utf8(message);
    const std::size_t at = text.rfind(" at ");
    if (at != std::string::npos) {
        const std::string_view where = std::string_view(text).substr(at + 4);
        const std::size_t colon = where.rfind(':');
        const bool isLocation =
            colon != std::string_view::npos && colon + 1 < where.size() &&
            where.find(' ') == std::string_view::npos &&
            where.substr(colon + 1).find_first_not_of("0123456789") == std::string_view::npos;
        if (isLocation)
            text.erase(at);
    }
    return text;
}

inline rtl::OUString unoText(std::string_view utf8Text)
{
    return rtl::OStringToOUString(
        rtl::OString(utf8Text.data(), static_cast<sal_Int32>(utf8Text.size())),
        RTL_TEXTENCODING_UTF8);
}

} // namespace zask
