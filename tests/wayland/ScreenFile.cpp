/*
 * Maps an XWD screen dump into memory and copies its pixels into a QImage on request. The
 * constructor reads the header once and keeps the size, row length, byte order and start of the
 * pixels; snapshot() relies on these and reads only pixels. m_pixels points into the mapping,
 * which lasts until the destructor unmaps it.
 */
#include "ScreenFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace {

// The XWD header is a run of 32-bit big-endian fields.
enum HeaderField
{
    HeaderSize = 0,
    PixmapWidth = 4,
    PixmapHeight = 5,
    ByteOrder = 7,
    BitsPerPixel = 11,
    BytesPerLine = 12,
    ColormapEntries = 19,
};
constexpr std::size_t ColorEntrySize = 12;
constexpr std::size_t HeaderFieldCount = 25;

std::uint32_t headerField(const unsigned char *file, int index)
{
    const unsigned char *p = file + 4 * index;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

} // namespace

ScreenFile::ScreenFile(const QString &path)
{
    const QByteArray name = path.toLocal8Bit();
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("cannot open the screen file " + name.toStdString());
    struct stat info
    {
    };
    ::fstat(fd, &info);
    m_length = std::size_t(info.st_size);
    // A shared mapping lets later writes to the file show through m_pixels without mapping again,
    // and it outlives the descriptor closed next.
    m_map = ::mmap(nullptr, m_length, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (m_map == MAP_FAILED || m_length < 4 * HeaderFieldCount)
        throw std::runtime_error("cannot map the screen file " + name.toStdString());

    const auto *file = static_cast<const unsigned char *>(m_map);
    if (headerField(file, BitsPerPixel) != 32)
        throw std::runtime_error("expected a 32-bit screen, start Xvfb with -screen 0 WxHx24");
    m_width = int(headerField(file, PixmapWidth));
    m_height = int(headerField(file, PixmapHeight));
    m_bytesPerLine = int(headerField(file, BytesPerLine));
    m_msbFirst = headerField(file, ByteOrder) == 1;
    // Pixels follow the header and the 12-byte colour entries: a 160-byte header with 256 entries
    // puts them at 160 + 3072 = 3232.
    const std::size_t offset =
        headerField(file, HeaderSize) + ColorEntrySize * headerField(file, ColormapEntries);
    if (offset + std::size_t(m_bytesPerLine) * std::size_t(m_height) > m_length)
        throw std::runtime_error("the screen file " + name.toStdString() + " is cut short");
    m_pixels = file + offset;
}

ScreenFile::~ScreenFile()
{
    if (m_map && m_map != MAP_FAILED)
        ::munmap(m_map, m_length);
}

QImage ScreenFile::snapshot() const
{
    QImage image(m_width, m_height, QImage::Format_RGB32);
    for (int y = 0; y < m_height; ++y) {
        const unsigned char *from = m_pixels + std::size_t(y) * std::size_t(m_bytesPerLine);
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < m_width; ++x, from += 4) {
            // With the most significant byte first, a pixel lies as unused, red, green, blue;
            // otherwise as blue, green, red, unused.
            to[x] = m_msbFirst ? qRgb(from[1], from[2], from[3]) : qRgb(from[2], from[1], from[0]);
        }
    }
    return image;
}
