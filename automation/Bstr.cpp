// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bstr.h"

#include <QString>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zask::automation {

// Allocates, measures and frees length-prefixed UTF-16 strings and converts them from and to UTF-8
// through QString. Each allocating function ends in SysAllocStringLen, which lays out the block,
// and SysFreeString steps back over the prefix to recover the address malloc gave. Those two keep
// this count, atomic because strings may be made and freed on different threads.
static std::atomic<long> liveStrings{0};

// The byte count sits in the four bytes before the first character.
static std::uint32_t *prefixOf(BSTR text)
{
    return reinterpret_cast<std::uint32_t *>(text) - 1;
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length)
{
    // The 8 bytes held back cover the 4-byte prefix and the 2-byte terminator, and the byte count
    // still fits 32 bits.
    if (length > (std::numeric_limits<std::uint32_t>::max() - 8) / sizeof(OLECHAR))
        return nullptr;
    const std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
    void *block = std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR));
    if (!block)
        return nullptr;
    auto *prefix = static_cast<std::uint32_t *>(block);
    *prefix = static_cast<std::uint32_t>(bytes);
    auto *characters = reinterpret_cast<OLECHAR *>(prefix + 1);
    // Null text with a length gives that many zero characters, for the caller to fill in.
    if (text)
        std::memcpy(characters, text, bytes);
    else
        std::memset(characters, 0, bytes);
    characters[length] = 0;
    ++liveStrings;
    return characters;
}

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text)
        return nullptr;
    UINT length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text)
{
    if (!text)
        return;
    std::free(prefixOf(text));
    --liveStrings;
}

UINT SysStringLen(BSTR text)
{
    // The prefix counts bytes, so a stored 6 means 3 characters, embedded zeros included.
    return text ? *prefixOf(text) / sizeof(OLECHAR) : 0;
}

BSTR SysAllocStringUtf8(std::string_view utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return SysAllocStringLen(reinterpret_cast<LPCOLESTR>(text.utf16()), UINT(text.size()));
}

std::string utf8FromBstr(BSTR text)
{
    return QString::fromUtf16(text, qsizetype(SysStringLen(text))).toStdString();
}

long liveStringCount()
{
    return liveStrings.load();
}

} // namespace zask::automation
