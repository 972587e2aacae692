/*
 * Implements the view so that message panel texts are kept in the order written, while the other
 * setters only raise a shared counter.
 */
#pragma once

#include "engine/TrialView.h"

#include <QStringList>

// A window stand-in that keeps what the export writes into the status bar.
class RecordingTrialView : public zask::TrialView
{
public:
    QStringList messagePanelTexts;
    int otherCalls = 0;

    void setMessageLineText(const QString &) override { ++otherCalls; }
    void setMessageLineVisible(bool) override { ++otherCalls; }
    void setTargetVisible(bool) override { ++otherCalls; }
    void setTimePanelText(const QString &) override { ++otherCalls; }
    // Reading is not counted and gives an empty text, whatever was set before.
    QString timePanelText() const override { return {}; }
    void setMessagePanelText(const QString &text) override { messagePanelTexts << text; }
    void setTimerInterval(int) override { ++otherCalls; }
    void setTimerEnabled(bool) override { ++otherCalls; }
};
