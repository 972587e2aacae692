// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace zask::bench {

// The samples of one measure, in any order.
class SampleSet
{
public:
    void add(double value) { m_values.push_back(value); }
    std::size_t size() const { return m_values.size(); }

    double median() const;
    double maximum() const;
    double minimum() const;
    std::size_t countBelow(double bound) const;
    // Nearest rank: the smallest sample that at least `fraction` of all
    // samples do not exceed.
    double percentile(double fraction) const;
    // The ordered samples that hold the true median between them with at
    // least 95 % confidence, whatever the distribution (sign test); with
    // fewer than six samples, the least and the largest.
    std::pair<double, double> medianInterval() const;

private:
    std::vector<double> sorted() const;

    std::vector<double> m_values;
};

} // namespace zask::bench
