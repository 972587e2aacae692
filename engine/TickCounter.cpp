// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TickCounter.h"

#include <chrono>

namespace zask {

quint32 MonotonicTickCounter::now()
{
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count();
    // Only the low 32 bits are kept: 4294967297 ms reads as 1, and unsigned differences stay right
    // across the wrap.
    return static_cast<quint32>(static_cast<quint64>(ms));
}

} // namespace zask
