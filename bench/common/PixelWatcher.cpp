// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PixelWatcher.h"

#include "MonotonicClock.h"

#include <stdexcept>
#include <sys/prctl.h>

namespace zask::bench {

// Polls one framebuffer pixel until a colour test passes or the time runs out. The constructor
// refuses coordinates outside the screen, and the screen is held by reference, so it must outlive
// the watcher.
PixelWatcher::PixelWatcher(const test::XvfbFramebuffer &screen, int x, int y)
    : m_screen(screen), m_x(x), m_y(y)
{
    if (x < 0 || y < 0 || x >= screen.width() || y >= screen.height())
        throw std::runtime_error("the watched pixel lies outside the screen");
}

std::optional<std::int64_t> PixelWatcher::waitFor(const ColourTest &wanted, std::int64_t timeoutNs,
                                                  std::int64_t *previousReadingNs) const
{
    // The default slack of 50 us would more than triple every sleep.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    std::int64_t previous = monotonicNs();
    const std::int64_t deadline = previous + timeoutNs;
    for (;;) {
        const bool seen = wanted(m_screen.pixel(m_x, m_y));
        // Stamped after the reading, so the time never precedes the colour it reports.
        const std::int64_t at = monotonicNs();
        if (seen) {
            if (previousReadingNs)
                *previousReadingNs = previous;
            return at;
        }
        // Tested after the colour, so at least one reading is made even with a zero time-out.
        if (at > deadline)
            return std::nullopt;
        previous = at;
        sleepForNs(PollPeriodNs);
    }
}

} // namespace zask::bench
