// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

namespace zask {

// What the trial engine may do to the window: the message line, the target,
// the two status panels, the delay timer and the wait for the target's onset. The window implements
// it; tests use a fake that records every call.
class TrialView
{
public:
    virtual ~TrialView() = default;

    virtual void setMessageLineText(const QString &text) = 0;
    virtual void setMessageLineVisible(bool visible) = 0;
    virtual void setTargetVisible(bool visible) = 0;
    virtual void setTimePanelText(const QString &text) = 0;
    virtual QString timePanelText() const = 0;
    virtual void setMessagePanelText(const QString &text) = 0;

    virtual void setTimerInterval(int milliseconds) = 0;
    // Throws when no system timer can be had; the trial is then not armed.
    virtual void setTimerEnabled(bool enabled) = 0;

    // The wait of a held press for the target's onset: once enabled, the
    // engine's onsetWaitTimeout runs TrialEngine::OnsetWaitMs later, unless
    // disabled before.
    virtual void setOnsetWaitEnabled(bool enabled) = 0;
    // The two ticks of a reaction just taken, for the timing account.
    virtual void reactionTaken(quint32 startTick, quint32 stopTick) = 0;
};

} // namespace zask
