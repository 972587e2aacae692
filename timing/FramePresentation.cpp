// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FramePresentation.h"

namespace zask {

void FramePresentation::readClocksOnArrival(SystemClocks &clocks, SystemClock clock)
{
    // The monotonic clock first: time lost before the announced one is read
    // widens the offset and so can only place the onset earlier. On the
    // monotonic clock itself there is nothing to convert.
    receivedMonotonicNs = clocks.nanoseconds(SystemClock::Monotonic);
    receivedNs = clock == SystemClock::Monotonic ? receivedMonotonicNs : clocks.nanoseconds(clock);
    clockRead = true;
}

} // namespace zask
