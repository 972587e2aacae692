// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ufZaskMain.h"

#include "TriggerRouting.h"
#include "WindowGeometry.h"
#include "export/ResultExport.h"
#include "outside/OutsideContract.h"
#include "timing/TimingLog.h"
#include "ui_ufZaskMain.h"
#include "window/accessibility/AccessibleFactory.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <stdexcept>

namespace zask {

namespace {

ImageList toolbarImages()
{
    return ImageList(QSize(16, 16),
                     {QStringLiteral(":/icons/export.svg"), QStringLiteral(":/icons/clear.svg")});
}

enum ToolbarImage
{
    ExportImage = 0,
    ClearImage = 1
};

// The X server and Wayland compositors stamp input with a 32-bit millisecond
// count of a clock they do not name.
quint32 eventStamp(const QInputEvent &event)
{
    return static_cast<quint32>(event.timestamp());
}

SystemClocks &systemClocks()
{
    static PosixSystemClocks clocks;
    return clocks;
}

} // namespace

TfmZaskzask::TfmZaskzask(TickCounter &ticks, RandomSource &random, Beeper &beeper, QWidget *parent)
    : TfmZaskzask(ticks, systemClocks(), random, beeper, parent)
{
}

TfmZaskzask::TfmZaskzask(TickCounter &ticks, SystemClocks &clocks, RandomSource &random,
                         Beeper &beeper, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TfmZaskzask>()), ImageList1(toolbarImages()),
      m_errors(*this), m_engine(*this, ticks, random, beeper), m_drawingStamp(*this),
      m_announcer(*this), m_pressClock(clocks), m_presentation(*this)
{
    setUpComponents();
}

TfmZaskzask::~TfmZaskzask() = default;

void TfmZaskzask::setUpComponents()
{
    AccessibleFactory::install();
    m_ui->setupUi(this);
    // What scripts find the window by, from the header they read it from.
    setWindowTitle(QLatin1String(outside::WindowTitle));

    // Colours. Qt's palette has no role for the desktop behind the windows, on
    // which this window draws its ground, nor for the caption text that the
    // message line is written in. The roles standing in for them are the
    // highlight pair: like the desktop colour, Highlight is the one strong,
    // saturated ground of a colour scheme, and HighlightedText is the text
    // colour every scheme keeps readable on it, as the caption text is on the
    // caption colour. The band, the toolbar and the status bar are button
    // faces. Roles rather than colours are set, so a change of the user's
    // colour scheme while the program runs comes through as it is.
    setBackgroundRole(QPalette::Highlight);
    setAutoFillBackground(true);
    m_ui->LblTimeCount->setBackgroundRole(QPalette::Highlight);
    m_ui->LblTimeCount->setForegroundRole(QPalette::HighlightedText);
    m_ui->ToolBar1->setBackgroundRole(QPalette::Button);

    // Arial by name; where it is missing, a metric-compatible sans serif is
    // put in its place, so the line keeps the height and width it was made for.
    QFont lineFont(QStringLiteral("Arial"));
    lineFont.setStyleHint(QFont::SansSerif);
    lineFont.setPixelSize(27);
    m_ui->LblTimeCount->setFont(lineFont);

    // A press on the band, the toolbar around its buttons, the status bar or
    // the shown message line must not fall through to the window's surface,
    // where it would trigger.
    for (QWidget *component :
         {static_cast<QWidget *>(m_ui->LblTimeCount), static_cast<QWidget *>(m_ui->CoolBar1),
          static_cast<QWidget *>(m_ui->StatusBar1)})
        component->setAttribute(Qt::WA_NoMousePropagation);

    m_ui->CoolBar1->setBandControl(m_ui->ToolBar1);
    m_ui->tbExport->setIcon(ImageList1.icon(ExportImage));
    m_ui->tbClearResult->setIcon(ImageList1.icon(ClearImage));
    connect(m_ui->tbExport, &QToolButton::clicked, this,
            [this] { m_errors.run([this] { tbExportClick(); }); });
    connect(m_ui->tbClearResult, &QToolButton::clicked, this,
            [this] { m_errors.run([this] { tbClearResultClick(); }); });

    for (auto orientation : {Qt::Horizontal, Qt::Vertical}) {
        auto *bar = new QScrollBar(orientation, this);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setContextMenuPolicy(Qt::NoContextMenu);
        // The scroll bars are part of the frame, not of the surface.
        bar->setAttribute(Qt::WA_NoMousePropagation);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this] { placeTarget(); });
        (orientation == Qt::Horizontal ? m_horizontalScrollBar : m_verticalScrollBar) = bar;
    }

    // Each may take the presses held for the onset, and so beep.
    connect(&m_drawingStamp, &DrawingStamp::stamped, this, [this](quint32 serverTick) {
        m_errors.run([this, serverTick] { m_engine.takeDrawingTick(serverTick); });
    });
    connect(
        &m_presentation, &WaylandPresentation::presented, this,
        [this](WaylandPresentation::Frame frame, quint64 request, const FramePresentation &report) {
            m_errors.run([&] { takePresentation(frame, request, &report); });
        });
    connect(&m_presentation, &WaylandPresentation::discarded, this,
            [this](WaylandPresentation::Frame frame, quint64 request) {
                m_errors.run([&] { takePresentation(frame, request, nullptr); });
            });
    // Compositors may stamp input on the clock they report frames on.
    if (const std::optional<quint32> clockId = m_presentation.clockId()) {
        if (const std::optional<SystemClock> clock = systemClockFromId(*clockId))
            m_pressClock.addCandidate(*clock);
    }

    Timer1.setParent(this);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(3000);
    connect(&Timer1, &PreciseTimer::timeout, this,
            [this] { m_errors.run([this] { Timer1Timer(); }); });

    m_onsetWait.setSingleShot(true);
    m_onsetWait.setTimerType(Qt::PreciseTimer);
    m_onsetWait.setInterval(TrialEngine::OnsetWaitMs);
    connect(&m_onsetWait, &QTimer::timeout, this,
            [this] { m_errors.run([this] { m_engine.onsetWaitTimeout(); }); });

    setWindowIcon(ImageList::renderIcon(QStringLiteral(":/icons/application.svg"),
                                        {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(WindowGeometry::startOrigin(screen->geometry()));
    // The frame is not known before the window is shown; until then the
    // window is sized as if it had none.
    resize(WindowGeometry::clientSizeFor(QMargins()));

    readDecimalSeparator();
    m_errors.run([this] { FormCreate(); });
    m_errors.run([this] { layOutClientArea(); });
}

void TfmZaskzask::readDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    m_engine.setDecimalSeparator(point.size() == 1 ? point.front() : QLatin1Char('.'));
}

// --- Handlers -------------------------------------------------------------

void TfmZaskzask::FormCreate()
{
    m_engine.Create();
}

void TfmZaskzask::FormKeyDown(QKeyEvent &event)
{
    if (event.key() == Qt::Key_Escape) {
        // This only asks for the window to close: it goes when the event loop
        // next gets round to it, and this press still triggers first.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    // Consumed: the press gets no handling beyond the trigger.
    event.accept();
    // Qt's Wayland plugin makes the repeats itself and stamps each with the
    // held key's first press: a repeat counts from its handling.
    shoot(event.isAutoRepeat() ? PressClock::NoStamp : eventStamp(event));
}

void TfmZaskzask::FormMouseDown(const QMouseEvent &event)
{
    if (TriggerRouting::isTriggerButton(event.button()))
        shoot(eventStamp(event));
}

void TfmZaskzask::shoot(quint32 stamp)
{
    m_engine.Shoot(m_pressClock.engineTick(stamp));
}

void TfmZaskzask::FormResize()
{
    m_targetOrigin = WindowGeometry::targetOrigin(m_clientSize, m_ui->StatusBar1->height(),
                                                  m_ui->Shape1->size());
    placeTarget();
}

void TfmZaskzask::Timer1Timer()
{
    m_engine.Timer1Timer();
}

void TfmZaskzask::tbExportClick()
{
    // A press made before the click counts in what is exported.
    m_engine.takeHeldPresses();
    exportResults(m_engine.results());
    setMessagePanelText(QStringLiteral("result table exported"));
}

void TfmZaskzask::tbClearResultClick()
{
    m_engine.tbClearResultClick();
}

// --- What the engine shows ------------------------------------------------

void TfmZaskzask::setMessageLineText(const QString &text)
{
    m_ui->LblTimeCount->setText(text);
    if (!m_ui->LblTimeCount->isHidden())
        m_announcer.say(text);
}

void TfmZaskzask::setMessageLineVisible(bool visible)
{
    if (visible && m_ui->LblTimeCount->isHidden())
        m_announcer.say(m_ui->LblTimeCount->text());
    m_ui->LblTimeCount->setVisible(visible);
}

void TfmZaskzask::setTargetVisible(bool visible)
{
    // Ahead of everything the showing draws, so the server's stamp comes
    // before its first pixel.
    const bool stampAsked = visible && m_drawingStamp.request();
    m_ui->Shape1->setShown(visible);
    // The shown target may call for scroll bars, which narrow the client area
    // and so move the target before it is first drawn.
    layOutClientArea();
    if (visible) {
        // On Wayland the report is asked for just before the drawing, to ride
        // on its commit.
        const quint64 targetCommit = m_presentation.request(WaylandPresentation::Frame::Target);
        // The engine is showing the target: a press handled before the
        // stamp comes waits for it. Said before the drawing, which may read
        // the server's events. On X11 the stamp is of the drawing's start,
        // queued ahead of it, and so before the light; how long after it the
        // light came nothing tells, and a press in between counts from the
        // stamp, longer than its own time. Where nothing is asked (a
        // compositor without presentation), a press counts at once from the
        // tick read before drawing, which lies before the light too.
        if (stampAsked || targetCommit != 0)
            m_engine.expectOnset();
        // Drawn now rather than on the next pass of the event loop: the clock
        // is already running. Only the target's own rectangle is painted.
        m_ui->Shape1->repaint();
        m_presentationCheck.targetRequested(
            targetCommit, m_presentation.request(WaylandPresentation::Frame::AfterTarget),
            m_engine.startTick());
    }
    m_announcer.targetDrawn(*m_ui->Shape1);
}

void TfmZaskzask::takePresentation(WaylandPresentation::Frame frame, quint64 request,
                                   const FramePresentation *report)
{
    using Frame = WaylandPresentation::Frame;
    if (frame == Frame::Earlier) {
        if (report)
            m_presentationCheck.takeEarlierFrame(*report);
        return;
    }
    if (const std::optional<quint32> onset =
            m_presentationCheck.takeTargetReport(frame == Frame::AfterTarget, request, report))
        m_engine.takeDrawingTick(*onset);
    else if (!m_presentationCheck.targetReportDue())
        m_engine.takeNoOnset();
}

void TfmZaskzask::setTimePanelText(const QString &text)
{
    m_ui->StatusBar1->setPanelText(StatusBar::TimePanel, text);
}

QString TfmZaskzask::timePanelText() const
{
    return m_ui->StatusBar1->panelText(StatusBar::TimePanel);
}

void TfmZaskzask::setMessagePanelText(const QString &text)
{
    m_ui->StatusBar1->setPanelText(StatusBar::MessagePanel, text);
    m_announcer.say(text);
}

void TfmZaskzask::setTimerInterval(int milliseconds)
{
    Timer1.setInterval(milliseconds);
}

void TfmZaskzask::setTimerEnabled(bool enabled)
{
    if (!enabled) {
        Timer1.stop();
        return;
    }
    if (!Timer1.start())
        throw std::runtime_error("No timer is available for the trial delay");
    // Well inside the shortest delay, and long after the arming has been drawn.
    QTimer::singleShot(100, this, &TfmZaskzask::settleScreenBeforeTheTarget);
}

void TfmZaskzask::setOnsetWaitEnabled(bool enabled)
{
    if (enabled)
        m_onsetWait.start();
    else
        m_onsetWait.stop();
}

void TfmZaskzask::reactionTaken(quint32 startTick, quint32 stopTick)
{
    // Both ticks of the measured span, for a check from outside.
    qCDebug(lcTiming, outside::ReactionTicksLine, startTick, stopTick);
}

void TfmZaskzask::settleScreenBeforeTheTarget()
{
    // Qt shares its window image with the X server and, before painting over
    // a part it has handed over since, waits for the server to be done with
    // it: a round trip. Arming the trial drew the hidden target and the
    // message line. Repainting a pixel of the line now takes that wait here,
    // and leaves only the line handed over, so the target can be drawn the
    // moment it comes up.
    // On Wayland this frame's report is the one the target's is held against.
    if (Timer1.isActive() && !m_ui->LblTimeCount->isHidden()) {
        m_presentation.request(WaylandPresentation::Frame::Earlier);
        m_ui->LblTimeCount->repaint(0, 0, 1, 1);
    }
}

// --- Events ----------------------------------------------------------------

bool TfmZaskzask::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Every key belongs to the trigger; none may fire a shortcut instead.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        auto &key = static_cast<QKeyEvent &>(*event);
        key.accept();
        if (!TriggerRouting::isDialogNavigation(key))
            m_errors.run([this, &key] { FormKeyDown(key); });
        return true;
    }
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        settleOuterSize();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TfmZaskzask::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_errors.run([this, event] { FormMouseDown(*event); });
}

void TfmZaskzask::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like the first.
    event->accept();
    m_errors.run([this, event] { FormMouseDown(*event); });
}

void TfmZaskzask::resizeEvent(QResizeEvent *)
{
    m_errors.run([this] { layOutClientArea(); });
}

void TfmZaskzask::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        m_errors.run([this] { readDecimalSeparator(); });
    QWidget::changeEvent(event);
}

// --- Layout ----------------------------------------------------------------

void TfmZaskzask::settleOuterSize()
{
    if (m_outerSizeSettled || !windowHandle())
        return;
    // The window manager reports its frame only once the window is up. From
    // then on the outer size is known, and the window is sized once so that
    // the frame and the client area together make the outer size.
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    m_outerSizeSettled = true;
    resize(WindowGeometry::clientSizeFor(frame));
}

void TfmZaskzask::layOutClientArea()
{
    const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const WindowGeometry::ClientArea area =
        WindowGeometry::clientArea(size(), barExtent, m_ui->StatusBar1->sizeHint().height(),
                                   m_ui->Shape1->size(), m_ui->Shape1->isShown());
    const bool clientSizeChanged = area.size != m_clientSize;
    m_clientSize = area.size;
    if (clientSizeChanged)
        placeFixedComponents();
    m_horizontalScrollBar->setVisible(area.horizontalBar);
    m_verticalScrollBar->setVisible(area.verticalBar);
    placeScrollBars(area.scrollable, barExtent);
    // Centred, scroll position and all, once the scroll bars are settled.
    if (clientSizeChanged)
        FormResize();
    else
        placeTarget();
}

void TfmZaskzask::placeFixedComponents()
{
    const int width = m_clientSize.width();
    m_ui->CoolBar1->setGeometry(0, 0, width, CoolBar::BandHeight);
    // One line of the label's font high, even with no text.
    m_ui->LblTimeCount->setGeometry(0, CoolBar::BandHeight, width,
                                    m_ui->LblTimeCount->fontMetrics().height());
    const int statusHeight = m_ui->StatusBar1->sizeHint().height();
    m_ui->StatusBar1->setGeometry(0, m_clientSize.height() - statusHeight, width, statusHeight);
}

void TfmZaskzask::placeScrollBars(QSize scrollable, int barExtent)
{
    const QSize client = m_clientSize;
    QScrollBar &horizontal = *m_horizontalScrollBar;
    QScrollBar &vertical = *m_verticalScrollBar;

    horizontal.setGeometry(0, client.height(), client.width(), barExtent);
    horizontal.setRange(
        0, horizontal.isHidden() ? 0 : std::max(0, scrollable.width() - client.width()));
    horizontal.setPageStep(std::max(1, client.width()));
    vertical.setGeometry(client.width(), 0, barExtent, client.height());
    vertical.setRange(0,
                      vertical.isHidden() ? 0 : std::max(0, scrollable.height() - client.height()));
    vertical.setPageStep(std::max(1, client.height()));
}

void TfmZaskzask::placeTarget()
{
    const QPoint scrolled(m_horizontalScrollBar ? m_horizontalScrollBar->value() : 0,
                          m_verticalScrollBar ? m_verticalScrollBar->value() : 0);
    m_ui->Shape1->move(m_targetOrigin - scrolled);
}

} // namespace zask
