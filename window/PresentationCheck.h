// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FramePresentation.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace zask {

// Whether a compositor's report of when the target turned to light can be
// trusted as the trial's start, and its tick. Compositors fill the report
// from a page flip on real hardware and from a timer of their own when
// nested or headless, where it lies up to tens of milliseconds from the
// pixels either way; only the hardware's word is taken:
// - vsync, hardware clock and hardware completion all flagged;
// - the report came in promptly after the time it names;
// - against the vouched report of an earlier frame of ours, the times and
//   the retrace counts agree with the announced refresh period;
// - the time lies after the tick read before drawing.
// Whether the tick then lies between that reading and now, with the target
// still up, the engine checks again.
class PresentationCheck
{
public:
    static constexpr quint32 VouchedFlags = 0x1 | 0x2 | 0x4;
    // A page flip's event reaches the client within a frame or two.
    static constexpr qint64 PromptNs = 100LL * 1000000;
    // A frame drawn before the target's, the reference for the refresh.
    void takeEarlierFrame(const FramePresentation &frame);
    // The tick at which the target turned to light, where vouched for; the
    // trial's tick read before drawing it is the earliest it can be.
    std::optional<quint32> targetOnset(const FramePresentation &frame,
                                       quint32 readBeforeDrawing) const;

    // The shown target's reports were asked for under these numbers: the
    // commit that draws it, and the one after; its drawing began after the
    // given tick.
    void targetRequested(quint64 targetCommit, quint64 nextCommit, quint32 readBeforeDrawing);
    // A report of one of those commits, `nullptr` where it was discarded;
    // the onset where it speaks for the shown target and is vouched for.
    // The next commit speaks for it only where the target's own was
    // superseded unseen: then the target first turned to light with it.
    std::optional<quint32> takeTargetReport(bool nextCommit, quint64 request,
                                            const FramePresentation *report);

private:
    static const char *doubtOf(const FramePresentation &frame);
    // Why the frame does not hold against the earlier one, empty where it
    // does.
    QString doubtAgainstEarlier(const FramePresentation &frame) const;

    std::optional<FramePresentation> m_earlier;
    quint64 m_targetCommit = 0;
    quint64 m_nextCommit = 0;
    quint32 m_readBeforeDrawing = 0;
    bool m_targetCommitSuperseded = false;
};

} // namespace zask
