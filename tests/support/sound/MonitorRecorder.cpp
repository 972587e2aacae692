// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MonitorRecorder.h"

#include "PrivateSoundServer.h"
#include "SpawnedProcess.h"
#include "platform/MonotonicClock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace zask::test {

namespace {

// CLOCK_MONOTONIC as the deadline of a wait on std::condition_variable,
// whose steady clock is that same clock on Linux.
std::chrono::steady_clock::time_point deadlineIn(std::int64_t ns)
{
    // An absolute deadline, so spurious wakes and pieces that bring nothing wanted do not lengthen
    // the wait.
    return std::chrono::steady_clock::now() + std::chrono::nanoseconds(ns);
}

} // namespace

MonitorRecorder::MonitorRecorder(const PrivateSoundServer &server)
{
    std::vector<std::string> environment = server.clientEnvironment();
    m_parec = std::make_unique<SpawnedProcess>(
        std::vector<std::string>{"parec", "--server=" + server.address(),
                                 std::string("--device=") + PrivateSoundServer::Monitor,
                                 "--format=s16le", "--rate=" + std::to_string(Rate), "--channels=1",
                                 "--latency-msec=" + std::to_string(PieceMs), "--raw"},
        SpawnedProcess::Options{environment, true, "/dev/null"});
    // Started last: the reader uses the pipe of m_parec and the mutex, so both have to exist
    // before its first read.
    m_reader = std::thread([this] { readRecording(); });
}

MonitorRecorder::~MonitorRecorder()
{
    // Its pipe then ends, which ends the reader.
    m_parec->end();
    // Joined before the members go, as the reader still locks the mutex on its way out.
    m_reader.join();
}

void MonitorRecorder::readRecording()
{
    std::vector<std::int16_t> piece(4096);
    // Read in whole samples: a piece may end in the middle of one.
    std::vector<unsigned char> bytes;
    unsigned char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(m_parec->output(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // End of the pipe and a read error both end the recording.
        if (got <= 0)
            break;
        // Stamped before the lock is taken, so a waiter holding the mutex adds nothing to the
        // arrival.
        const std::int64_t arrivedNs = monotonicNs();
        bytes.insert(bytes.end(), buffer, buffer + got);
        // Five bytes give two samples; the fifth stays in `bytes` and leads the next piece.
        const std::size_t count = bytes.size() / 2;
        piece.resize(count);
        std::memcpy(piece.data(), bytes.data(), count * 2);
        bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(count * 2));

        std::lock_guard lock(m_mutex);
        const std::int64_t quietGapSamples = QuietGapNs * Rate / 1'000'000'000;
        for (std::size_t i = 0; i < count; ++i) {
            if (std::abs(int(piece[i])) <= NoiseFloor)
                continue;
            const std::int64_t at = m_samples + std::int64_t(i);
            // The gap is 1440 samples. With the last loud sample at 999, m_quietFrom is 1000: a
            // loud sample at 2439 belongs to the same sound, one at 2440 starts a new one.
            if (!m_quietFrom || at - *m_quietFrom >= quietGapSamples)
                m_soundArrivals.push_back(arrivedNs);
            m_quietFrom = at + 1;
        }
        m_samples += std::int64_t(count);
        m_changed.notify_all();
    }
    std::lock_guard lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

bool MonitorRecorder::waitUntilRecording(std::int64_t timeoutNs)
{
    std::unique_lock lock(m_mutex);
    // An ended recording wakes the wait early, and still counts as success if samples had come in.
    return m_changed.wait_until(lock, deadlineIn(timeoutNs), [this] {
        return m_ended || m_samples > 0;
    }) && m_samples > 0;
}

std::optional<std::int64_t> MonitorRecorder::waitForSound(std::int64_t sinceNs,
                                                          std::int64_t timeoutNs)
{
    std::unique_lock lock(m_mutex);
    const auto found = [&] {
        return std::find_if(m_soundArrivals.begin(), m_soundArrivals.end(),
                            [&](std::int64_t arrival) { return arrival >= sinceNs; });
    };
    // The result is dropped, since the search below settles it: a sound that came before the
    // recording ended is still returned. Arrivals are appended in order, so the first match is the
    // earliest.
    m_changed.wait_until(lock, deadlineIn(timeoutNs),
                         [&] { return m_ended || found() != m_soundArrivals.end(); });
    const auto arrival = found();
    if (arrival == m_soundArrivals.end())
        return std::nullopt;
    return *arrival;
}

bool MonitorRecorder::waitForQuiet(std::int64_t timeoutNs)
{
    const std::int64_t quietGapSamples = QuietGapNs * Rate / 1'000'000'000;
    std::unique_lock lock(m_mutex);
    const auto quiet = [&] {
        // Silence is counted in recorded samples, not elapsed time, so a stalled recording never
        // passes for quiet. Before any sound it counts from sample 0.
        return m_samples - m_quietFrom.value_or(0) >= quietGapSamples;
    };
    return m_changed.wait_until(lock, deadlineIn(timeoutNs), [&] { return m_ended || quiet(); }) &&
           quiet();
}

} // namespace zask::test
