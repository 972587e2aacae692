// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Types.h"

#include <string>
#include <string_view>

namespace zask::automation {

// An automation string: UTF-16, preceded by its length in bytes and followed
// by a terminating zero, pointing at the first character. A null BSTR is the
// empty string. Every string is allocated by SysAlloc* and freed exactly once
// by SysFreeString, whichever module allocated it.
using BSTR = OLECHAR *;

BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// The program's 8-bit text is UTF-8; these convert it into and out of
// automation strings. Both return null / empty on a null or empty input;
// SysAllocStringUtf8 returns null when memory runs out.
BSTR SysAllocStringUtf8(std::string_view utf8);
std::string utf8FromBstr(BSTR text);

// Strings allocated and not yet freed in this process, so tests can check that
// every string was freed.
long liveStringCount();

} // namespace zask::automation
