// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

namespace zask {

// A millisecond counter from an arbitrary origin that wraps modulo 2^32;
// only differences of its readings mean anything.
class TickCounter
{
public:
    virtual ~TickCounter() = default;
    virtual quint32 now() = 0;
};

// The system's monotonic clock, which neither jumps with the wall clock nor
// stops while the program runs.
class MonotonicTickCounter final : public TickCounter
{
public:
    quint32 now() override;
};

} // namespace zask
