// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <random>

namespace zask {

// Draws the step of the random delay.
class RandomSource
{
public:
    static constexpr int StepCount = 300;

    virtual ~RandomSource() = default;
    virtual void seedFromTimeOfDay() = 0;
    // Uniform in 0 .. StepCount - 1.
    virtual int draw() = 0;
};

class StandardRandomSource final : public RandomSource
{
public:
    void seedFromTimeOfDay() override;
    int draw() override;

private:
    std::mt19937 m_generator;
    std::uniform_int_distribution<int> m_steps{0, StepCount - 1};
};

} // namespace zask
