// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zask::test {

class PrivateSoundServer;
class SpawnedProcess;

// Records the private server's monitor with parec, in small pieces, and
// notes when sound arrives: a sound starts with the first sample above the
// noise floor after at least QuietGapNs of nothing but silence, and each
// start is stamped on CLOCK_MONOTONIC as the piece holding it is read. A
// reader thread of its own takes the recording in as it comes.
class MonitorRecorder
{
public:
    // Throws std::runtime_error when parec cannot be started.
    explicit MonitorRecorder(const PrivateSoundServer &server);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    // Until the first samples have come in, which says the recording runs;
    // false when the deadline passes first.
    bool waitUntilRecording(std::int64_t timeoutNs);
    // The arrival of the first sound that starts in a piece read at or after
    // `sinceNs`; nothing when none has come within `timeoutNs`.
    std::optional<std::int64_t> waitForSound(std::int64_t sinceNs, std::int64_t timeoutNs);
    // Until the recording has been silent for QuietGapNs since its last
    // sound, so that the next sound stands apart; false on the deadline.
    bool waitForQuiet(std::int64_t timeoutNs);

    // Recorded as the sink plays, mono, 16 bits.
    static constexpr int Rate = 48000;
    // Above the resampler's last bit of ringing; far below any alert.
    static constexpr int NoiseFloor = 16;
    static constexpr std::int64_t QuietGapNs = 30'000'000;
    // The size of a piece the server sends, in milliseconds.
    static constexpr int PieceMs = 2;

private:
    void readRecording();

    std::unique_ptr<SpawnedProcess> m_parec;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int64_t m_samples = 0;
    // The sample after the last one above the floor; none while nothing has
    // sounded.
    std::optional<std::int64_t> m_quietFrom;
    std::vector<std::int64_t> m_soundArrivals;
    bool m_ended = false;
    std::thread m_reader;
};

} // namespace zask::test
