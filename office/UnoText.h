/*
 * Converts text between UNO's UTF-16 strings and UTF-8 standard strings, going through an
 * rtl::OString that holds the encoded bytes.
 */
#pragma once

#include <rtl/ustring.hxx>

#include <string>
#include <string_view>

namespace zask {

inline std::string utf8(const rtl::OUString &text)
{
    const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    // Passing the length keeps a text with a NUL inside it whole.
    return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

inline rtl::OUString unoText(std::string_view utf8Text)
{
    return rtl::OStringToOUString(
        rtl::OString(utf8Text.data(), static_cast<sal_Int32>(utf8Text.size())),
        RTL_TEXTENCODING_UTF8);
}

} // namespace zask
