#pragma once

#include "engine/Beeper.h"
#include "engine/RandomSource.h"
#include "engine/TickCounter.h"

#include <stdexcept>
#include <string>

namespace zask::test {

// The engine's surroundings for tests that drive it whole: a clock that
// stands until a test moves it, chance that always draws the shortest delay,
// and a beeper that only counts.

class SteppingTicks final : public TickCounter
{
public:
    quint32 now() override { return value; }
    // Half the counter's range away from the small numbers QTest stamps its
    // simulated mouse events with, so those never pass for presses on this
    // clock and the presses count from the clock, as unstamped ones do.
    quint32 value = 0x80000000u;
};

class FirstStepRandom final : public RandomSource
{
public:
    void seedFromTimeOfDay() override { ++seedings; }
    int draw() override { return 0; }
    int seedings = 0;
};

class CountingBeeper final : public Beeper
{
public:
    void beep() override
    {
        ++beeps;
        if (!failure.empty())
            throw std::runtime_error(failure);
    }
    int beeps = 0;
    // When set, every beep fails with this text.
    std::string failure;
};

} // namespace zask::test
