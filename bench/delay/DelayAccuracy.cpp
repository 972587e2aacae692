// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// How far the delay timer's expiry strays from the delay that was drawn, for
// the window's timer and for Qt's own timers beside it.
//
// Each timer runs alone in the event loop: timers running side by side wake
// the loop for one another and so pull each other's expiries in. Every timer
// gets the same drawn delays, in turn.

#include "bench/common/MonotonicClock.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"
#include "engine/RandomSource.h"
#include "engine/TrialEngine.h"
#include "platform/PreciseTimer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zask;
using namespace zask::bench;

namespace {

// Started the way the engine starts its delay: interval set, then started;
// the interval counts from the start.
template <typename Timer> double expiryErrorMs(Timer &timer, int intervalMs)
{
    QEventLoop loop;
    std::int64_t firedNs = 0;
    const auto connection = QObject::connect(&timer, &Timer::timeout, &loop, [&] {
        firedNs = monotonicNs();
        timer.stop();
        loop.quit();
    });
    timer.setInterval(intervalMs);
    const std::int64_t startedNs = monotonicNs();
    timer.start();
    loop.exec();
    QObject::disconnect(connection);
    return nsToMs(firedNs - startedNs) - intervalMs;
}

// The floor: a plain absolute sleep of the thread, no event loop, with the
// thread's default timer slack. What remains here is the kernel's and the
// machine's own wake-up latency, which no timer of a program can undercut.
double sleepErrorMs(int intervalMs)
{
    const std::int64_t startedNs = monotonicNs();
    sleepUntilNs(startedNs + std::int64_t(intervalMs) * 1'000'000);
    return nsToMs(monotonicNs() - startedNs) - intervalMs;
}

struct TimerSamples
{
    std::string name;
    SampleSet errors;
};

std::string signedMs(double ms)
{
    return (ms >= 0 ? "+" : "") + formatMs(ms);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int sampleCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    StandardRandomSource random;
    random.seedFromTimeOfDay();
    std::vector<int> delaysMs;
    for (int i = 0; i < sampleCount; ++i)
        delaysMs.push_back(TrialEngine::MinimumDelayMs + TrialEngine::DelayStepMs * random.draw());

    PreciseTimer timerfdTimer;
    QTimer preciseQTimer;
    preciseQTimer.setTimerType(Qt::PreciseTimer);
    QTimer coarseQTimer;
    coarseQTimer.setTimerType(Qt::CoarseTimer);

    std::vector<TimerSamples> samples{{"zask::PreciseTimer (timerfd)", {}},
                                      {"QTimer, Qt::PreciseTimer", {}},
                                      {"QTimer, Qt::CoarseTimer", {}},
                                      {"clock_nanosleep, no event loop (floor)", {}}};
    const int kinds = int(samples.size());
    for (int i = 0; i < sampleCount; ++i) {
        const int delay = delaysMs[std::size_t(i)];
        // Turn by turn, so no timer always runs first after the others.
        for (int turn = 0; turn < kinds; ++turn) {
            const int which = (i + turn) % kinds;
            double error = 0;
            if (which == 0)
                error = expiryErrorMs(timerfdTimer, delay);
            else if (which == 1)
                error = expiryErrorMs(preciseQTimer, delay);
            else if (which == 2)
                error = expiryErrorMs(coarseQTimer, delay);
            else
                error = sleepErrorMs(delay);
            samples[std::size_t(which)].errors.add(error);
            std::fprintf(stderr, "delay %d ms  %-40s %+8.3f ms\n", delay,
                         samples[std::size_t(which)].name.c_str(), error);
        }
    }

    const std::string draws = std::to_string(sampleCount) + " draws of r";
    // The program's own timer comes first, and its row carries the target.
    for (std::size_t which = 0; which < samples.size(); ++which) {
        const SampleSet &errors = samples[which].errors;
        const double largest = std::max(std::fabs(errors.minimum()), std::fabs(errors.maximum()));
        ResultRow{"Delay error, " + samples[which].name, signedMs(errors.median()),
                  formatMs(largest) + " (max)",
                  which == 0 ? "median ≤ 1 ms, max ≤ 2 ms" : "(for scale)",
                  which == 0 ? draws : "the same draws"}
            .print();
    }
    return 0;
}
