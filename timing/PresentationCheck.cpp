// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PresentationCheck.h"

#include "Milliseconds.h"
#include "TimingLog.h"

#include "engine/TrialEngine.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace zask {

// A press waits for the target's report as long as a report may come after
// the light it names: one that places the light before the press then comes
// within the wait, or is refused.
static_assert(PresentationCheck::PromptNs == TrialEngine::OnsetWaitMs * NsPerMs);

// The tests run in order and the first that fails names the doubt; `nullptr` means the report
// stands up by itself. Other code relies on a pass here meaning a clock that was read and a period
// above zero.
const char *PresentationCheck::doubtOf(const FramePresentation &frame)
{
    // All three bits are needed and others are ignored: 0x7 and 0xf pass, 0x3 does not.
    if ((frame.flags & VouchedFlags) != VouchedFlags)
        return "not vouched for by the hardware";
    if (!frame.clockRead)
        return "on a clock not known";
    // Both times are on the announced clock, so no offset enters. The clock test has to come
    // first, as `receivedNs` stays 0 where nothing was read.
    const qint64 age = frame.receivedNs - frame.presentedNs;
    if (age < 0 || age > PromptNs)
        return "not reported promptly";
    // The period is a divisor in the checks against the earlier frame.
    if (frame.refreshNs == 0)
        return "no refresh period";
    return nullptr;
}

QString PresentationCheck::doubtOfOutput(const FramePresentation &frame)
{
    if (frame.outputs > 1)
        return QStringLiteral("the window may be on more than one of %1 outputs")
            .arg(frame.outputs);
    if (frame.outputs == 0 || frame.output == 0)
        return QStringLiteral("on no output known");
    return QString();
}

void PresentationCheck::takeEarlierFrame(const FramePresentation &frame)
{
    // A doubtful frame also drops the one held before it, so whatever `m_earlier` holds has passed
    // `doubtOf`. Its output is judged only when a target is held against it.
    if (doubtOf(frame))
        m_earlier.reset();
    else
        m_earlier = frame;
}

QString PresentationCheck::doubtAgainstEarlier(const FramePresentation &frame, QString &holds) const
{
    // Times on different clocks cannot be subtracted, and a changed period leaves no single grid
    // to count on.
    if (!m_earlier || m_earlier->clockId != frame.clockId ||
        m_earlier->refreshNs != frame.refreshNs)
        return QStringLiteral("no earlier frame to hold it against");
    if (m_earlier->output != frame.output || !doubtOfOutput(*m_earlier).isEmpty())
        return QStringLiteral("the earlier frame not on the same one output");
    // Only two zeros mean that no count is kept. A count that falls back to 0 is refused just
    // below.
    if (frame.sequence == 0 && m_earlier->sequence == 0)
        return doubtWithoutCount(frame, holds);
    // This also keeps the unsigned subtraction below from wrapping.
    if (frame.sequence <= m_earlier->sequence)
        return QStringLiteral("no earlier frame to hold it against");
    // The retraces counted times the period: a report from another output,
    // or a count that is not one, falls off it.
    const qint64 elapsed = frame.presentedNs - m_earlier->presentedNs;
    const quint64 retraces = frame.sequence - m_earlier->sequence;
    const qint64 period = frame.refreshNs;
    // The bound on the count comes before the product, so a huge count cannot overflow it. With a
    // period of 16,666,667 ns and 50,100,000 ns elapsed, 3 retraces lie 0.1 ms off and pass, while
    // 4 pass the bound but lie 16.6 ms off, beyond the quarter period.
    if (elapsed <= 0 || retraces > quint64(elapsed / period) + 1 ||
        std::llabs(elapsed - qint64(retraces) * period) > period / 4)
        return QStringLiteral("off the refresh of the earlier frame");
    holds = QStringLiteral("on the earlier frame's retrace count");
    return QString();
}

// Called only with `m_earlier` set and a period above zero, both settled by the callers.
QString PresentationCheck::doubtWithoutCount(const FramePresentation &frame, QString &holds) const
{
    const qint64 age = frame.receivedNs - frame.presentedNs;
    if (age > PromptWithoutCountNs)
        return QStringLiteral("no retrace count, and reported %1 ms after its time")
            .arg(double(age) / NsPerMs, 0, 'f', 1);
    const qint64 earlierAge = m_earlier->receivedNs - m_earlier->presentedNs;
    if (earlierAge > PromptWithoutCountNs)
        return QStringLiteral(
                   "no retrace count, and the earlier frame reported %1 ms after its time")
            .arg(double(earlierAge) / NsPerMs, 0, 'f', 1);
    const qint64 elapsed = frame.presentedNs - m_earlier->presentedNs;
    const qint64 period = frame.refreshNs;
    // At 60 Hz the 2 ms limit applies; at 144 Hz an eighth of the period is less, about 0.87 ms.
    const qint64 tolerance = std::min(GridToleranceNs, period / 8);
    // Zero and negative spans end here too, so the rounding below works on positive numbers.
    if (elapsed < period - tolerance)
        return QStringLiteral("no retrace count, and not a refresh after the earlier frame");
    if (elapsed > GridSpanNs)
        return QStringLiteral("no retrace count, and the earlier frame %1 s before")
            .arg(double(elapsed) / (1000 * NsPerMs), 0, 'f', 1);
    // The signed distance to the nearest multiple of the period. For 49,000,000 ns at a period of
    // 16,666,667 ns the nearest is 3 periods, 50,000,001 ns, which gives about -1 ms.
    const qint64 off = elapsed - (elapsed + period / 2) / period * period;
    const QString offText = QString::number(double(off) / NsPerMs, 'f', 2);
    if (std::llabs(off) > tolerance)
        return QStringLiteral("no retrace count, and %1 ms off the earlier frame's refresh")
            .arg(offText);
    holds = QStringLiteral("no retrace count, reported %1 ms after its time, %2 ms off the "
                           "earlier frame's refresh")
                .arg(double(age) / NsPerMs, 0, 'f', 1)
                .arg(offText);
    return QString();
}

// The first doubt found is kept and the later checks are skipped. The tick is worked out even for
// a doubted report, because the refusal line logs it.
std::optional<quint32> PresentationCheck::targetOnset(const FramePresentation &frame,
                                                      quint32 readBeforeDrawing, bool standIn) const
{
    QString holds;
    // A `nullptr` becomes an empty string, which stands for no doubt from here on.
    QString doubt = QString::fromLatin1(doubtOf(frame));
    if (doubt.isEmpty())
        doubt = doubtOfOutput(frame);
    if (doubt.isEmpty())
        doubt = doubtAgainstEarlier(frame, holds);
    // Without a reading there is no offset to convert with, so neither tick nor age can be given.
    if (!frame.clockRead) {
        qCDebug(lcTiming, outside::TargetPresentationOffClockLine, frame.flags);
        return std::nullopt;
    }
    // Floored: the moment is never placed after the light.
    const qint64 onsetNs = frame.presentedNs - (frame.receivedNs - frame.receivedMonotonicNs);
    // Ticks are milliseconds modulo 2^32: 4,294,967,297 ms becomes tick 1. The signed differences
    // below therefore hold across the wrap.
    const auto tick = static_cast<quint32>(static_cast<quint64>(floorMs(onsetNs)));
    // The drawing began after that reading: a time before it is misplaced.
    if (doubt.isEmpty() && static_cast<qint32>(tick - readBeforeDrawing) < 0)
        doubt = QStringLiteral("before the tick read before drawing");
    // Flips lie a refresh apart, so only one falls within a refresh of the
    // reading, which came before any commit that drew the target; the
    // floored tick's millisecond is counted whole, placing the flip at its
    // latest.
    if (doubt.isEmpty() && standIn &&
        (qint64(static_cast<qint32>(tick - readBeforeDrawing)) + 1) * NsPerMs >
            qint64(frame.refreshNs))
        doubt = QStringLiteral("the commit after the discarded target, not on the first refresh "
                               "after the drawing");
    if (doubt.isEmpty() && standIn)
        holds = QStringLiteral("for the discarded target, on the first refresh after the "
                               "drawing; ") +
                holds;
    // Whole microseconds, held within what the line's number takes.
    const qint64 ageUs = (frame.receivedNs - frame.presentedNs) / 1000;
    // A refused report may name any time: one an hour late, 3,600,000,000 us, is logged as
    // 2,147,483,647.
    const int age = int(std::clamp<qint64>(ageUs, std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max()));
    if (!doubt.isEmpty()) {
        qCDebug(lcTiming, outside::TargetPresentationRefusedLine, frame.flags, qPrintable(doubt),
                tick, age);
        return std::nullopt;
    }
    qCDebug(lcTiming, outside::TargetPresentationTakenLine, frame.flags, qPrintable(holds), tick,
            age);
    return tick;
}

// Replaces the numbers of the target before, so a late report under an old number no longer
// matches.
void PresentationCheck::targetRequested(quint64 targetCommit, quint64 nextCommit,
                                        quint32 readBeforeDrawing)
{
    m_targetCommit = targetCommit;
    m_nextCommit = nextCommit;
    m_readBeforeDrawing = readBeforeDrawing;
    // Left set, a discard of the former target would let this one's next commit stand in before
    // its own report came.
    m_targetCommitSuperseded = false;
    m_targetReportDue = targetCommit != 0;
}

// The next commit's report counts only once the target's own was discarded; before that it is
// passed over and changes nothing.
std::optional<quint32> PresentationCheck::takeTargetReport(bool nextCommit, quint64 request,
                                                           const FramePresentation *report)
{
    // Number 0 is a request not made.
    if (nextCommit && request != 0 && request == m_nextCommit && m_targetCommitSuperseded) {
        m_targetCommitSuperseded = false;
        m_targetReportDue = false;
        if (!report) {
            qCDebug(lcTiming, outside::StandInRefusedLine, "discarded");
            return std::nullopt;
        }
        return targetOnset(*report, m_readBeforeDrawing, true);
    }
    if (nextCommit || request == 0 || request != m_targetCommit)
        return std::nullopt;
    if (!report) {
        qCDebug(lcTiming, "presentation of the target: discarded");
        m_targetCommitSuperseded = true;
        // With no next commit asked for, nothing more can come and the wait ends here.
        m_targetReportDue = m_nextCommit != 0;
        return std::nullopt;
    }
    // The wait ends whether the report is then taken or refused.
    m_targetReportDue = false;
    return targetOnset(*report, m_readBeforeDrawing);
}

} // namespace zask
