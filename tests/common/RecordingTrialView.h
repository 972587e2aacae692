/*
 * Turns each change the engine makes to its view into one line of text, so a test can compare the
 * whole sequence at once. It keeps no other state, and reading the time panel leaves no line.
 */
#pragma once

#include "engine/TrialView.h"

#include <QStringList>

// A window stand-in that writes down every call made to it.
class RecordingTrialView : public zask::TrialView
{
public:
    // Grows with each setter call in call order; flags are written as 1 or 0, as in "timerEnabled
    // 1".
    QStringList calls;

    void setMessageLineText(const QString &text) override { calls << "messageLine " + text; }
    void setMessageLineVisible(bool visible) override
    {
        calls << QStringLiteral("messageLineVisible %1").arg(visible);
    }
    void setTargetVisible(bool visible) override
    {
        calls << QStringLiteral("targetVisible %1").arg(visible);
    }
    void setTimePanelText(const QString &text) override { calls << "timePanel " + text; }
    QString timePanelText() const override { return {}; }
    void setMessagePanelText(const QString &text) override { calls << "messagePanel " + text; }
    void setTimerInterval(int milliseconds) override
    {
        calls << QStringLiteral("timerInterval %1").arg(milliseconds);
    }
    void setTimerEnabled(bool enabled) override
    {
        calls << QStringLiteral("timerEnabled %1").arg(enabled);
    }
};
