// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

namespace zask {

inline constexpr qint64 NsPerMs = 1000000;

// The whole millisecond an instant lies in, also before a clock's origin.
inline constexpr qint64 floorMs(qint64 nanoseconds)
{
    const qint64 ms = nanoseconds / NsPerMs;
    return nanoseconds % NsPerMs < 0 ? ms - 1 : ms;
}

} // namespace zask
