// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/SystemClocks.h"

#include <QtGlobal>

namespace zask {

// A compositor's report of when one of our frames turned to light, with the
// clocks read as the report came in.
struct FramePresentation
{
    // The POSIX id of the clock the compositor announced for its reports.
    quint32 clockId = 0;
    // On that clock.
    qint64 presentedNs = 0;
    // The output's refresh period; 0 where the compositor does not know it.
    quint32 refreshNs = 0;
    // The output's vertical retrace count; meaningful only with the vsync
    // flag, and 0 where the compositor keeps none (KWin).
    quint64 sequence = 0;
    // The protocol's kinds: vsync 0x1, hardware clock 0x2, hardware
    // completion 0x4, zero copy 0x8.
    quint32 flags = 0;
    // How many outputs the compositor had as the report came, any of which
    // the window may be on, and the one the frame was on, by the
    // compositor's name for it: the one the report says it was synchronized
    // to, else the only one there was; 0 where neither tells.
    quint32 outputs = 0;
    quint32 output = 0;
    // Whether the announced clock is one the program can read; where not,
    // the reading below is not there.
    bool clockRead = false;
    qint64 receivedNs = 0;
    qint64 receivedMonotonicNs = 0;

    // Reads the clocks as the report comes in, the announced one being
    // `clock`; a pause between the readings only moves the onset earlier.
    void readClocksOnArrival(SystemClocks &clocks, SystemClock clock);
};

} // namespace zask
