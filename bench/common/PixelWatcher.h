// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "XvfbFramebuffer.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zask::bench {

// Watches one pixel of the X server's screen for a colour, reading the mapped
// framebuffer in short sleeps. The machine has two cores and the X server
// needs one of them, so it must not spin; each reading is stamped as it is
// taken, which makes the sleep plus one reading the resolution of a figure.
class PixelWatcher
{
public:
    using ColourTest = std::function<bool(std::uint32_t rgb)>;

    PixelWatcher(const test::XvfbFramebuffer &screen, int x, int y);

    // The CLOCK_MONOTONIC time of the first reading that passes the test, or
    // nothing once `timeoutNs` has gone by. Blocks the calling thread. The
    // colour changed after the reading before it, whose time goes to
    // `previousReadingNs` where one is given: a wide gap means this thread
    // was kept off the processor and saw the change late.
    std::optional<std::int64_t> waitFor(const ColourTest &wanted, std::int64_t timeoutNs,
                                        std::int64_t *previousReadingNs = nullptr) const;

    std::uint32_t current() const { return m_screen.pixel(m_x, m_y); }

    static bool isTargetYellow(std::uint32_t rgb) { return rgb == 0xffff00; }

    // The X server draws the pointer into its framebuffer, and a pointer on
    // the watched pixel hides what is watched: the benchmarks park it this far
    // left of the target's centre, beyond its radius, inside the window.
    static constexpr int PointerOffTarget = 200;

    // Between two readings; with the thread's timer slack lowered the sleep
    // really is this short.
    static constexpr std::int64_t PollPeriodNs = 20'000;

private:
    const test::XvfbFramebuffer &m_screen;
    int m_x;
    int m_y;
};

} // namespace zask::bench
