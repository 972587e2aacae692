// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ErrorReporter.h"
#include "ImageList.h"
#include "engine/TrialEngine.h"
#include "engine/TrialView.h"
#include "platform/PreciseTimer.h"
#include "timing/PresentationCheck.h"
#include "timing/PressClock.h"
#include "timing/wayland/WaylandPresentation.h"
#include "timing/x11/DrawingStamp.h"
#include "window/accessibility/TrialAnnouncer.h"

#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <memory>

class QScrollBar;

namespace zask {

class Beeper;
class RandomSource;
class TickCounter;

namespace Ui {
class TfmZaskzask;
}

// The one window: the target, the message line, the toolbar and the status
// bar. It turns presses into the trial engine's trigger, shows what the engine
// tells it to, keeps the target centred, and closing it ends the program.
//
// The client area is laid out by hand rather than through layouts: the target
// is centred by a fixed rule that ignores the band and the message line and
// lies beneath them, and the window's own scroll bars come and go with it.
// The form (ufZaskMain.ui) decides the components, their texts, hints and
// focus, the target's size and the buttons' places; every other place and
// size is the code's: the window's (WindowGeometry), the toolbar's within the
// band (CoolBar), and the band's, the message line's, the status bar's and the
// target's (layOutClientArea).
class TfmZaskzask : public QWidget, public TrialView
{
    Q_OBJECT

public:
    // Runs the engine on the given clock, random source and beeper, which
    // must outlive the window.
    TfmZaskzask(TickCounter &ticks, RandomSource &random, Beeper &beeper,
                QWidget *parent = nullptr);
    // The same, reading the presses' stamps against the given system clocks,
    // whose monotonic one must read what `ticks` does.
    TfmZaskzask(TickCounter &ticks, SystemClocks &clocks, RandomSource &random, Beeper &beeper,
                QWidget *parent = nullptr);
    ~TfmZaskzask() override;

    // TrialView
    void setMessageLineText(const QString &text) override;
    void setMessageLineVisible(bool visible) override;
    void setTargetVisible(bool visible) override;
    void setTimePanelText(const QString &text) override;
    QString timePanelText() const override;
    void setMessagePanelText(const QString &text) override;
    void setTimerInterval(int milliseconds) override;
    void setTimerEnabled(bool enabled) override;
    void setOnsetWaitEnabled(bool enabled) override;
    void reactionTaken(quint32 startTick, quint32 stopTick) override;

    // The client area: the window less its scroll bars.
    QSize clientSize() const { return m_clientSize; }

    // The trial's own state, to check what the window shows against it.
    const TrialEngine &engine() const { return m_engine; }

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Handlers
    void FormCreate();
    void FormKeyDown(QKeyEvent &event);
    void FormMouseDown(const QMouseEvent &event);
    void FormResize();
    void Timer1Timer();
    void tbExportClick();
    void tbClearResultClick();

    // The trigger, for a press with the platform's stamp of it.
    void shoot(quint32 stamp);
    void setUpComponents();
    void readDecimalSeparator();
    void layOutClientArea();
    void placeFixedComponents();
    void placeScrollBars(QSize scrollable, int barExtent);
    void placeTarget();
    void settleOuterSize();
    void settleScreenBeforeTheTarget();
    void takePresentation(WaylandPresentation::Frame frame, quint64 request,
                          const FramePresentation *report);

    const std::unique_ptr<Ui::TfmZaskzask> m_ui;
    ImageList ImageList1;
    PreciseTimer Timer1;
    // How long a press waits for the stamp of the target's onset.
    QTimer m_onsetWait;
    ErrorReporter m_errors;
    TrialEngine m_engine;
    DrawingStamp m_drawingStamp;
    TrialAnnouncer m_announcer;
    PressClock m_pressClock;
    WaylandPresentation m_presentation;
    PresentationCheck m_presentationCheck;

    QScrollBar *m_horizontalScrollBar = nullptr;
    QScrollBar *m_verticalScrollBar = nullptr;
    QSize m_clientSize;
    QPoint m_targetOrigin;
    bool m_outerSizeSettled = false;
};

} // namespace zask
