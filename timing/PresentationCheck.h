// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FramePresentation.h"
#include "Milliseconds.h"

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
// - the compositor had one output, so the window was on that one alone,
//   and the earlier frame's report came from the same one: a window across
//   two outputs, or mirrored to a second, may light up on the other a
//   refresh earlier than the report says;
// - against the vouched report of an earlier frame of ours, the times and
//   the retrace counts agree with the announced refresh period;
// - where the compositor keeps no retrace count (KWin, on every backend),
//   both reports came within a few milliseconds of their times, as a flip's
//   event does, and the target's time lies on the earlier frame's refresh
//   grid, where a time of a free-running timer falls off it;
// - the time lies after the tick read before drawing.
// Whether the tick then lies between that reading and now, with the target
// still up, the engine checks again.
class PresentationCheck
{
public:
    static constexpr quint32 VouchedFlags = 0x1 | 0x2 | 0x4;
    // A page flip's event reaches the client within a frame or two.
    static constexpr qint64 PromptNs = 100 * NsPerMs;
    // Without a retrace count the time has to hold by itself: KWin's
    // reports come 0.7 to 1.6 ms after the flip they name.
    static constexpr qint64 PromptWithoutCountNs = 4 * NsPerMs;
    // How far from the earlier frame's refresh grid the time may lie, at
    // most an eighth of the period: flips lie on it to microseconds, a
    // nested compositor's vblank timer (Xvfb's counts whole milliseconds) to
    // a millisecond; a time taken at another moment, as a commit came in or
    // a timer of its own fired, lies anywhere in the period.
    static constexpr qint64 GridToleranceNs = 2 * NsPerMs;
    // A trial's delay is under five seconds; over a longer span the
    // announced period's own error would count.
    static constexpr qint64 GridSpanNs = 10LL * 1000 * NsPerMs;

    // A frame drawn before the target's, the reference for the refresh.
    void takeEarlierFrame(const FramePresentation &frame);
    // The tick at which the target turned to light, where vouched for; the
    // trial's tick read before drawing it is the earliest it can be.
    // A stand-in, the next commit's report for a discarded target, is held
    // to the first refresh after that reading as well.
    std::optional<quint32> targetOnset(const FramePresentation &frame, quint32 readBeforeDrawing,
                                       bool standIn = false) const;

    // The shown target's reports were asked for under these numbers: the
    // commit that draws it, and the one after; its drawing began after the
    // given tick.
    void targetRequested(quint64 targetCommit, quint64 nextCommit, quint32 readBeforeDrawing);
    // A report of one of those commits, `nullptr` where it was discarded;
    // the onset where it speaks for the shown target and is vouched for.
    // Qt commits the surface on its own too (a configure applied, a buffer
    // waited for), so where the target's commit was discarded, one of Qt's
    // may have come between and shown the target first. The next commit's
    // flip stands in only where it is the first refresh after the reading
    // before drawing: the target cannot have turned to light before it.
    std::optional<quint32> takeTargetReport(bool nextCommit, quint64 request,
                                            const FramePresentation *report);
    // Whether a report that may speak for the shown target is still to come:
    // from asking until its own is taken or refused, or, where it was
    // discarded, until the next commit's is.
    bool targetReportDue() const { return m_targetReportDue; }

private:
    static const char *doubtOf(const FramePresentation &frame);
    static QString doubtOfOutput(const FramePresentation &frame);
    // Why the frame does not hold against the earlier one, empty where it
    // does; `holds` says how, where it takes more than a retrace count.
    QString doubtAgainstEarlier(const FramePresentation &frame, QString &holds) const;
    QString doubtWithoutCount(const FramePresentation &frame, QString &holds) const;

    std::optional<FramePresentation> m_earlier;
    quint64 m_targetCommit = 0;
    quint64 m_nextCommit = 0;
    quint32 m_readBeforeDrawing = 0;
    bool m_targetCommitSuperseded = false;
    bool m_targetReportDue = false;
};

} // namespace zask
