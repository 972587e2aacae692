// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zask::test {

// The screen of an Xvfb started with -fbdir, mapped straight from its XWD
// file: reading a pixel here sees what the X server holds at that instant,
// with no round trip through the X protocol, whichever client drew it.
class XvfbFramebuffer
{
public:
    // Throws std::runtime_error when the file cannot be mapped or is not a
    // 32-bit screen.
    explicit XvfbFramebuffer(const std::string &screenFile);
    ~XvfbFramebuffer();
    XvfbFramebuffer(const XvfbFramebuffer &) = delete;
    XvfbFramebuffer &operator=(const XvfbFramebuffer &) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // 0xRRGGBB
    std::uint32_t pixel(int x, int y) const;

private:
    void *m_map = nullptr;
    std::size_t m_length = 0;
    const unsigned char *m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerLine = 0;
    bool m_msbFirst = false;
};

} // namespace zask::test
