// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>

namespace zask::bench {

// What the X server tells every client that asks about a window, heard on a
// connection of this process's own: the time stamps of the key presses it
// takes in for the window, and of the property change the program queues on
// it ahead of drawing its target. These are the two stamps a reaction is
// measured between, so they split shown − true into the server's time to
// take a press in and its time from the stamp to the pixels.
class ServerStamps
{
public:
    // `window` is an X window id; throws std::runtime_error without a display.
    explicit ServerStamps(unsigned long window);
    virtual ~ServerStamps();
    ServerStamps(const ServerStamps &) = delete;
    ServerStamps &operator=(const ServerStamps &) = delete;

    struct Heard
    {
        std::optional<std::uint32_t> drawing;
        std::optional<std::uint32_t> press;
    };

    // The last of each since the call before; one round trip.
    virtual Heard take();

protected:
    // For the same two stamps told by another than the X server.
    ServerStamps() = default;

private:
    void *m_display = nullptr; // Display *, kept out of this header with its macros
    unsigned long m_atom = 0;
};

} // namespace zask::bench
