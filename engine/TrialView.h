// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace zask {

// What the trial engine may do to the window: the message line, the target,
// the two status panels and the delay timer. The window implements it; tests
// use a fake that records every call.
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
};

} // namespace zask
