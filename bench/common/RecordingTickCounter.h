// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/TickCounter.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zask::bench {

// The program's millisecond tick, taken from CLOCK_MONOTONIC like the real
// one, that also keeps the nanosecond time of every reading: the engine reads
// it for the start tick before drawing, again as the server's stamp of the
// drawing arrives while the target is up, and as the reaction is handled.
class RecordingTickCounter final : public TickCounter
{
public:
    quint32 now() override;

    const std::vector<std::int64_t> &readingsNs() const { return m_readingsNs; }

    // Called after each reading, on the thread that read.
    std::function<void()> afterReading;

private:
    std::vector<std::int64_t> m_readingsNs;
};

} // namespace zask::bench
