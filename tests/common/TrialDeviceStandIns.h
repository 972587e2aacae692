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
    quint32 value = 1000;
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
