// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SampleSet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zask::bench {

// Computes order statistics over the stored samples. The median, percentile and interval each work
// on a freshly sorted copy, so the samples keep the order they were added in and every call pays
// for its own sort. Without samples these figures, like the extremes, are NaN rather than an
// error.
std::vector<double> SampleSet::sorted() const
{
    std::vector<double> values = m_values;
    std::sort(values.begin(), values.end());
    return values;
}

double SampleSet::median() const
{
    if (m_values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> values = sorted();
    const std::size_t middle = values.size() / 2;
    // Four samples 1, 2, 4, 9 have middle 2, giving (2 + 4) / 2 = 3.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double SampleSet::maximum() const
{
    if (m_values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    return *std::max_element(m_values.begin(), m_values.end());
}

double SampleSet::minimum() const
{
    if (m_values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    return *std::min_element(m_values.begin(), m_values.end());
}

std::size_t SampleSet::countBelow(double bound) const
{
    return std::size_t(std::count_if(m_values.begin(), m_values.end(),
                                     [bound](double value) { return value < bound; }));
}

double SampleSet::percentile(double fraction) const
{
    if (m_values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> values = sorted();
    // Ten samples at 0.95 give 9.5, rounded up to rank 10: the 95th percentile is then the
    // maximum.
    const auto rank = std::size_t(std::ceil(fraction * double(values.size())));
    // The clamp keeps a fraction of 0 at the first sample; the ranks count from 1, the vector from
    // 0.
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

std::pair<double, double> SampleSet::medianInterval() const
{
    if (m_values.empty())
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    const std::vector<double> values = sorted();
    const std::size_t n = values.size();
    // The largest k with P(Binomial(n, 1/2) < k) at most 2.5 %: the k-th
    // smallest and the k-th largest sample then bound the median.
    double below = 0, term = std::pow(0.5, double(n)); // P(X = 0)
    std::size_t k = 0;
    // For n = 10 the terms are 1/1024, 10/1024 and 45/1024. The first two add up to about 0.011,
    // the third would make it 0.055, so k stops at 2.
    while (k < n / 2 && below + term <= 0.025) {
        below += term;
        term *= double(n - k) / double(k + 1);
        ++k;
    }
    // With five samples the first term, 1/32, is already over the limit and k stays 0; rank 1 then
    // gives the extremes.
    const std::size_t rank = std::max<std::size_t>(k, 1);
    return {values[rank - 1], values[n - rank]};
}

} // namespace zask::bench
