// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PresentationCheck.h"

#include "TimingLog.h"

#include <cstdlib>

namespace zask {

namespace {

// Decides whether a frame report can date the target's appearance, and turns it into a millisecond
// tick. Earlier frames leave a reference in m_earlier and targetRequested notes the commit
// numbers; takeTargetReport then picks the report that counts and has targetOnset hold it against
// that reference.
constexpr qint64 NsPerMs = 1000000;

// Division truncates toward zero, so a negative remainder takes one more off: -1 ns gives -1, not
// 0.
qint64 floorMs(qint64 nanoseconds)
{
    const qint64 ms = nanoseconds / NsPerMs;
    return nanoseconds % NsPerMs < 0 ? ms - 1 : ms;
}

} // namespace

// Judges the frame by itself and returns the first reason against it, null when there is none.
const char *PresentationCheck::doubtOf(const FramePresentation &frame)
{
    if ((frame.flags & VouchedFlags) != VouchedFlags)
        return "not vouched for by the hardware";
    if (!frame.clockRead)
        return "on a clock not known";
    const qint64 age = frame.receivedNs - frame.presentedNs;
    if (age < 0 || age > PromptNs)
        return "not reported promptly";
    // targetOnset divides by the period, so zero must be stopped here.
    if (frame.refreshNs == 0)
        return "no refresh period";
    return nullptr;
}

void PresentationCheck::takeEarlierFrame(const FramePresentation &frame)
{
    // A doubtful frame also drops the older reference, so the target is never compared across it.
    if (doubtOf(frame))
        m_earlier.reset();
    else
        m_earlier = frame;
}

std::optional<quint32> PresentationCheck::targetOnset(const FramePresentation &frame) const
{
    const char *doubt = doubtOf(frame);
    if (!doubt) {
        // The sequence must have grown, or the unsigned subtraction below would wrap.
        if (!m_earlier || m_earlier->clockId != frame.clockId ||
            m_earlier->refreshNs != frame.refreshNs || frame.sequence <= m_earlier->sequence)
            doubt = "no earlier frame to hold it against";
    }
    if (!doubt) {
        // The retraces counted times the period: a report from another
        // output, or a count that is not one, falls off it.
        const qint64 elapsed = frame.presentedNs - m_earlier->presentedNs;
        const quint64 retraces = frame.sequence - m_earlier->sequence;
        const qint64 period = frame.refreshNs;
        // At a period of 16,666,667 ns, 50,000,000 ns elapsed and 3 retraces differ by 1 ns and
        // pass. The bound on retraces comes first, which keeps the product from overflowing.
        if (elapsed <= 0 || retraces > quint64(elapsed / period) + 1 ||
            std::llabs(elapsed - qint64(retraces) * period) > period / 4)
            doubt = "off the refresh of the earlier frame";
    }
    if (doubt) {
        qCDebug(lcTiming, outside::TargetPresentationRefusedLine, frame.flags, doubt);
        return std::nullopt;
    }
    // Floored: the moment is never placed after the light.
    const qint64 onsetNs = frame.presentedNs - (frame.receivedNs - frame.receivedMonotonicNs);
    // Keeps the low 32 bits, so the tick wraps after about 49.7 days.
    const auto tick = static_cast<quint32>(static_cast<quint64>(floorMs(onsetNs)));
    qCDebug(lcTiming, outside::TargetPresentationTakenLine, frame.flags);
    return tick;
}

void PresentationCheck::targetRequested(quint64 targetCommit, quint64 nextCommit)
{
    m_targetCommit = targetCommit;
    m_nextCommit = nextCommit;
    m_targetCommitSuperseded = false;
}

std::optional<quint32> PresentationCheck::takeTargetReport(bool nextCommit, quint64 request,
                                                           const FramePresentation *report)
{
    // Number 0 is a request not made.
    const bool target = !nextCommit && request != 0 && request == m_targetCommit;
    // The next commit counts only once the target's own discard has been reported.
    const bool standIn =
        nextCommit && request != 0 && request == m_nextCommit && m_targetCommitSuperseded;
    if (!target && !standIn)
        return std::nullopt;
    if (!report) {
        qCDebug(lcTiming, "presentation of the %s: discarded",
                target ? "target" : "commit after the target");
        m_targetCommitSuperseded = target;
        return std::nullopt;
    }
    m_targetCommitSuperseded = false;
    return targetOnset(*report);
}

} // namespace zask
