#pragma once

#include "automation/Guid.h"

namespace zask {

// The class identifier under which the Calc server is registered; the build
// writes the same value into the class registry.
inline constexpr automation::CLSID calcApplicationClsid{
    0x4f0d6f85, 0xbaab, 0x401b, {0xba, 0xb1, 0xa3, 0x17, 0x11, 0x35, 0x1a, 0x58}};

} // namespace zask
