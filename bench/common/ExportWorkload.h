#pragma once

#include "engine/ReactionResult.h"
#include "engine/TrialView.h"

namespace zask::bench {

// What the export benchmarks hand the export: the same thousand results, one
// in nine a false start, and a window that takes its one message and drops it.
constexpr int ExportResultCount = 1000;

ResultList thousandResults();

class DiscardingTrialView final : public TrialView
{
public:
    void setMessageLineText(const QString &) override {}
    void setMessageLineVisible(bool) override {}
    void setTargetVisible(bool) override {}
    void setTimePanelText(const QString &) override {}
    QString timePanelText() const override { return {}; }
    void setMessagePanelText(const QString &) override {}
    void setTimerInterval(int) override {}
    void setTimerEnabled(bool) override {}
};

} // namespace zask::bench
