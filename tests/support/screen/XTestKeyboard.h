// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>

namespace zask::test {

// Presses keys and mouse buttons through the X server's XTest extension, on an
// X connection of its own, as a real keyboard and mouse would: the program
// under test sees ordinary input events. Use it from one thread at a time.
class XTestKeyboard
{
public:
    // The display named by DISPLAY; throws std::runtime_error without one or
    // without the extension.
    XTestKeyboard();
    ~XTestKeyboard();
    XTestKeyboard(const XTestKeyboard &) = delete;
    XTestKeyboard &operator=(const XTestKeyboard &) = delete;

    struct Sent
    {
        std::int64_t flushedNs;   // just before the request left for the server
        std::int64_t processedNs; // the server has answered a round trip after it
    };

    // `keysym` as in X11/keysym.h.
    Sent press(unsigned long keysym);
    Sent release(unsigned long keysym);
    void movePointerTo(int x, int y);
    // Pressed and released where the pointer is.
    void clickButton(unsigned int button);

private:
    Sent send(unsigned long keysym, bool down);

    void *m_display = nullptr; // Display *, kept out of this header with its macros
};

} // namespace zask::test
