#pragma once

#include <QImage>
#include <QString>

#include <cstddef>

// The screen of an Xvfb started with -fbdir, mapped from its XWD file: a
// snapshot shows what the X server holds at that instant, whichever client
// drew it.
class ScreenFile
{
public:
    // Throws std::runtime_error when the file cannot be mapped or is not a
    // 32-bit screen.
    explicit ScreenFile(const QString &path);
    ~ScreenFile();
    ScreenFile(const ScreenFile &) = delete;
    ScreenFile &operator=(const ScreenFile &) = delete;

    QImage snapshot() const;

private:
    void *m_map = nullptr;
    std::size_t m_length = 0;
    const unsigned char *m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerLine = 0;
    bool m_msbFirst = false;
};
