// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The delay's chance as the program draws it: every one of the 300 steps
// comes up, and none more often than chance allows.

#include "engine/RandomSource.h"

#include <QTest>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using zask::RandomSource;
using zask::StandardRandomSource;

namespace {

constexpr int drawsPerStep = 1000;

// Why a source's draws do not look uniform over the steps; empty when they do.
// Each step is expected drawsPerStep times with a standard deviation of about
// its square root (31.6). A count more than six of those off, or a
// chi-squared sum (299 degrees of freedom: mean 299, deviation 24.5) more
// than six deviations above its mean, happens by chance about once in a
// hundred million runs. A step never drawn, or one drawn a quarter more often
// than the others, is farther off than that; the table shows the bound
// catching such sources.
QString uniformityProblem(RandomSource &source)
{
    const int steps = RandomSource::StepCount;
    std::vector<int> counts(steps, 0);
    for (int i = 0; i < steps * drawsPerStep; ++i) {
        const int step = source.draw();
        if (step < 0 || step >= steps)
            return QStringLiteral("drew %1, outside 0 .. %2").arg(step).arg(steps - 1);
        ++counts[std::size_t(step)];
    }
    const double expected = drawsPerStep;
    const double countBound = 6 * std::sqrt(expected);
    double chiSquared = 0;
    for (int step = 0; step < steps; ++step) {
        const double off = counts[std::size_t(step)] - expected;
        if (counts[std::size_t(step)] == 0)
            return QStringLiteral("step %1 never came up").arg(step);
        if (std::abs(off) > countBound)
            return QStringLiteral("step %1 came up %2 times, %3 expected")
                .arg(step)
                .arg(counts[std::size_t(step)])
                .arg(drawsPerStep);
        chiSquared += off * off / expected;
    }
    const double freedom = steps - 1;
    const double chiSquaredBound = freedom + 6 * std::sqrt(2 * freedom);
    if (chiSquared > chiSquaredBound)
        return QStringLiteral("chi-squared %1 above %2").arg(chiSquared).arg(chiSquaredBound);
    return {};
}

// Stand-ins with the faults the check must catch, each on a fixed seed so
// that it fails the same way every run.
class SkippingSource final : public RandomSource
{
public:
    void seedFromTimeOfDay() override {}
    int draw() override
    {
        int step;
        do
            step = m_steps(m_generator);
        while (step == 137);
        return step;
    }

private:
    std::mt19937 m_generator{7};
    std::uniform_int_distribution<int> m_steps{0, StepCount - 1};
};

class FavouringSource final : public RandomSource
{
public:
    void seedFromTimeOfDay() override {}
    // Step 42 has a quarter more weight than each other step.
    int draw() override
    {
        const int slot = m_slots(m_generator);
        return slot < 4 * StepCount ? slot / 4 : 42;
    }

private:
    std::mt19937 m_generator{7};
    std::uniform_int_distribution<int> m_slots{0, 4 * StepCount};
};

class ShiftedSource final : public RandomSource
{
public:
    void seedFromTimeOfDay() override {}
    int draw() override { return m_steps(m_generator) + 1; }

private:
    std::mt19937 m_generator{7};
    std::uniform_int_distribution<int> m_steps{0, StepCount - 1};
};

class FairSource final : public RandomSource
{
public:
    void seedFromTimeOfDay() override {}
    int draw() override { return m_steps(m_generator); }

private:
    std::mt19937 m_generator{7};
    std::uniform_int_distribution<int> m_steps{0, StepCount - 1};
};

} // namespace

Q_DECLARE_METATYPE(std::shared_ptr<RandomSource>)

class RandomSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theProgramsSourceDrawsEveryStepAlike()
    {
        StandardRandomSource source;
        source.seedFromTimeOfDay();
        const QString problem = uniformityProblem(source);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void theCheckCatchesABiasedSource_data()
    {
        QTest::addColumn<std::shared_ptr<RandomSource>>("source");
        QTest::addColumn<QString>("problem");

        QTest::newRow("fair, fixed seed")
            << std::shared_ptr<RandomSource>(new FairSource) << QString();
        QTest::newRow("one step never drawn") << std::shared_ptr<RandomSource>(new SkippingSource)
                                              << QStringLiteral("step 137 never came up");
        QTest::newRow("one step drawn a quarter more often")
            << std::shared_ptr<RandomSource>(new FavouringSource)
            << QStringLiteral("step 42 came up");
        QTest::newRow("every draw one step too high")
            << std::shared_ptr<RandomSource>(new ShiftedSource)
            << QStringLiteral("drew 300, outside 0 .. 299");
    }

    void theCheckCatchesABiasedSource()
    {
        QFETCH(std::shared_ptr<RandomSource>, source);
        QFETCH(QString, problem);

        const QString found = uniformityProblem(*source);
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.startsWith(problem), qPrintable(found));
    }
};

QTEST_GUILESS_MAIN(RandomSourceTest)
#include "tst_randomsource.moc"
