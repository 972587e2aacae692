// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "RecordingTickCounter.h"

#include "engine/Beeper.h"
#include "engine/RandomSource.h"
#include "platform/PreciseTimer.h"
#include "window/ufZaskMain.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>

namespace zask::bench {

// A false start never happens in a benchmark; were one to, it stays silent.
class SilentBeeper final : public Beeper
{
public:
    void beep() override {}
};

// Stamps the moment the first paint event since the last reset reaches the
// target, before it paints.
class PaintStamp : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    void reset() { firstPaintNs = 0; }
    std::int64_t firstPaintNs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The program's main window, built in this process on the recording clock
// and shown on the X server of DISPLAY, driven the way the user drives it.
class InProcessTrialWindow
{
public:
    InProcessTrialWindow();

    // Shows the window, gives it the keyboard and waits until it is drawn.
    // False if that did not happen in time.
    bool showAndSettle();

    // A press of the space bar delivered straight to the window: arms a
    // trial, or takes the reaction.
    void trigger();
    // The delay timer's expiry, now, as the timer would deliver it.
    void expireDelay();

    // The centre of the target on the screen.
    QPoint targetCentre() const;
    QString timePanelText() const;
    const TrialEngine &engine() const { return m_window.engine(); }

    RecordingTickCounter ticks;
    PaintStamp paints;

private:
    StandardRandomSource m_random;
    SilentBeeper m_beeper;
    TfmZaskzask m_window;
    PreciseTimer *m_delayTimer;
};

// The time panel's "0.234 sec" as 234; nothing readable gives -1.
int shownMilliseconds(const QString &timePanelText);

} // namespace zask::bench
