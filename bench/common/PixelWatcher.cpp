#include "PixelWatcher.h"

#include "MonotonicClock.h"

#include <stdexcept>
#include <sys/prctl.h>

namespace zask::bench {

PixelWatcher::PixelWatcher(const XvfbFramebuffer &screen, int x, int y)
    : m_screen(screen), m_x(x), m_y(y)
{
    if (x < 0 || y < 0 || x >= screen.width() || y >= screen.height())
        throw std::runtime_error("the watched pixel lies outside the screen");
}

std::optional<std::int64_t> PixelWatcher::waitFor(const ColourTest &wanted,
                                                  std::int64_t timeoutNs) const
{
    // The default slack of 50 us would more than triple every sleep.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    const std::int64_t deadline = monotonicNs() + timeoutNs;
    for (;;) {
        const bool seen = wanted(m_screen.pixel(m_x, m_y));
        const std::int64_t at = monotonicNs();
        if (seen)
            return at;
        if (at > deadline)
            return std::nullopt;
        sleepForNs(PollPeriodNs);
    }
}

} // namespace zask::bench
