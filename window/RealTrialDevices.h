// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/RandomSource.h"
#include "engine/TickCounter.h"
#include "sound/CanberraBeeper.h"

namespace zask {

// The clock, the random source and the beeper of a real run.
struct RealTrialDevices
{
    MonotonicTickCounter ticks;
    StandardRandomSource random;
    CanberraBeeper beeper;
};

} // namespace zask
