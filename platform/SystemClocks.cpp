// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SystemClocks.h"

#include <time.h>

namespace zask {

namespace {

// The one table from enumerator to POSIX id: both the readings and the reverse lookup go through
// it, so they cannot disagree.
clockid_t posixId(SystemClock clock)
{
    switch (clock) {
    case SystemClock::Monotonic:
        return CLOCK_MONOTONIC;
    case SystemClock::Realtime:
        return CLOCK_REALTIME;
    case SystemClock::MonotonicRaw:
        return CLOCK_MONOTONIC_RAW;
    case SystemClock::Boottime:
        return CLOCK_BOOTTIME;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return CLOCK_MONOTONIC;
}

} // namespace

std::optional<SystemClock> systemClockFromId(quint32 clockId)
{
    // A clock added to the enum must be listed here too, or its id yields nullopt.
    for (SystemClock clock : {SystemClock::Monotonic, SystemClock::Realtime,
                              SystemClock::MonotonicRaw, SystemClock::Boottime}) {
        if (clockId == quint32(posixId(clock)))
            return clock;
    }
    return std::nullopt;
}

const char *systemClockName(SystemClock clock)
{
    switch (clock) {
    case SystemClock::Monotonic:
        return "monotonic";
    case SystemClock::Realtime:
        return "realtime";
    case SystemClock::MonotonicRaw:
        return "monotonic-raw";
    case SystemClock::Boottime:
        return "boottime";
    }
    return "unknown";
}

qint64 PosixSystemClocks::nanoseconds(SystemClock clock)
{
    timespec reading{};
    clock_gettime(posixId(clock), &reading);
    // Widened before multiplying, so the product is 64-bit whatever the width of time_t: 2 s and 5
    // ns give 2000000005.
    return qint64(reading.tv_sec) * 1000000000 + reading.tv_nsec;
}

std::optional<qint64> PosixSystemClocks::coarseMonotonicResolutionNs()
{
#ifdef CLOCK_MONOTONIC_COARSE
    timespec resolution{};
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) == 0)
        return qint64(resolution.tv_sec) * 1000000000 + resolution.tv_nsec;
#endif
    // Shared by two cases: the headers lack the coarse clock, or the running kernel refuses it.
    return std::nullopt;
}

} // namespace zask
