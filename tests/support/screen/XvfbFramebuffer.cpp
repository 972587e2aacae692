// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "XvfbFramebuffer.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zask::test {

namespace {

// The XWD header is a run of 32-bit big-endian fields.
enum HeaderField
{
    // These are field indexes, not byte offsets: PixmapWidth, index 4, starts at byte 16.
    HeaderSize = 0,
    PixmapWidth = 4,
    PixmapHeight = 5,
    ByteOrder = 7,
    BitsPerPixel = 11,
    BytesPerLine = 12,
    ColormapEntries = 19,
};
constexpr std::size_t ColorEntrySize = 12;
// 25 fields of 4 bytes make 100 bytes, the least a file must hold before its fields are read.
constexpr std::size_t HeaderFieldCount = 25;

std::uint32_t headerField(const unsigned char *file, int index)
{
    const unsigned char *p = file + 4 * index;
    // The bytes 00 00 07 80 give 1920, whatever the byte order of the host.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

} // namespace

// Maps the file once and works out from its header where the pixels start. The mapping is shared,
// so pixel() sees what is drawn later without the file being read again.
XvfbFramebuffer::XvfbFramebuffer(const std::string &screenFile)
{
    const int fd = ::open(screenFile.c_str(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("cannot open the screen file " + screenFile);
    struct stat info
    {
    };
    ::fstat(fd, &info);
    m_length = std::size_t(info.st_size);
    m_map = ::mmap(nullptr, m_length, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (m_map == MAP_FAILED || m_length < 4 * HeaderFieldCount)
        throw std::runtime_error("cannot map the screen file " + screenFile);

    const auto *file = static_cast<const unsigned char *>(m_map);
    if (headerField(file, BitsPerPixel) != 32)
        throw std::runtime_error("expected a 32-bit screen, start Xvfb with -screen 0 WxHx24");
    m_width = int(headerField(file, PixmapWidth));
    m_height = int(headerField(file, PixmapHeight));
    m_bytesPerLine = int(headerField(file, BytesPerLine));
    m_msbFirst = headerField(file, ByteOrder) == 1;
    // The pixels follow the header and the colour map: a header of 160 bytes and 256 entries put
    // them at 160 + 12 * 256 = 3232.
    const std::size_t offset =
        headerField(file, HeaderSize) + ColorEntrySize * headerField(file, ColormapEntries);
    if (offset + std::size_t(m_bytesPerLine) * std::size_t(m_height) > m_length)
        throw std::runtime_error("the screen file " + screenFile + " is cut short");
    m_pixels = file + offset;
}

XvfbFramebuffer::~XvfbFramebuffer()
{
    if (m_map && m_map != MAP_FAILED)
        ::munmap(m_map, m_length);
}

// x and y are not checked here, so the caller keeps them from 0 to below the width and height.
std::uint32_t XvfbFramebuffer::pixel(int x, int y) const
{
    const unsigned char *p = m_pixels + std::size_t(y) * m_bytesPerLine + std::size_t(x) * 4;
    // Reading the bytes one by one through a volatile view keeps the compiler
    // from hoisting the load out of a polling loop.
    const volatile unsigned char *v = p;
    // The result is 0xRRGGBB, the pixel's unused byte left out: 00 11 22 33 in this order and 33
    // 22 11 00 in the other both give 0x112233.
    if (m_msbFirst)
        return std::uint32_t(v[1]) << 16 | std::uint32_t(v[2]) << 8 | v[3];
    return std::uint32_t(v[2]) << 16 | std::uint32_t(v[1]) << 8 | v[0];
}

} // namespace zask::test
