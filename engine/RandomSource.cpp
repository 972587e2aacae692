// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RandomSource.h"

#include <chrono>

namespace zask {

void StandardRandomSource::seedFromTimeOfDay()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    const auto day = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::days(1));
    // The seed is the microseconds since midnight UTC, at most 86,399,999,999. The generator takes
    // it modulo 2^32, so two different times of day can give the same sequence.
    m_generator.seed(static_cast<std::mt19937::result_type>(micros % day.count()));
}

int StandardRandomSource::draw()
{
    return m_steps(m_generator);
}

} // namespace zask
