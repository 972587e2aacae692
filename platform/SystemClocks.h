// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <optional>

namespace zask {

// The system clocks a display server may stamp its events with. The trial's
// ticks are the monotonic one's milliseconds, modulo 2^32.
enum class SystemClock
{
    Monotonic,
    Realtime,
    MonotonicRaw,
    Boottime
};

// The clock a protocol names by its POSIX clock id, if it is one of these.
std::optional<SystemClock> systemClockFromId(quint32 clockId);
const char *systemClockName(SystemClock clock);

class SystemClocks
{
public:
    virtual ~SystemClocks() = default;
    // The clock's reading in nanoseconds from its own origin.
    virtual qint64 nanoseconds(SystemClock clock) = 0;
    // The resolution of the kernel's coarse monotonic clock, which reads the
    // monotonic one as of its last timer tick; none where there is no such
    // clock. An X server may stamp with it.
    virtual std::optional<qint64> coarseMonotonicResolutionNs() = 0;
};

class PosixSystemClocks final : public SystemClocks
{
public:
    qint64 nanoseconds(SystemClock clock) override;
    std::optional<qint64> coarseMonotonicResolutionNs() override;
};

} // namespace zask
