// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "InProcessTrialWindow.h"

#include "MainLoopWait.h"
#include "MonotonicClock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <cstdio>

namespace zask::bench {

bool PaintStamp::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint && firstPaintNs == 0)
        firstPaintNs = monotonicNs();
    return false;
}

InProcessTrialWindow::InProcessTrialWindow()
    : m_window(ticks, m_random, m_beeper),
      // Looked up once: the lookup must not count in the expiry's timings.
      m_delayTimer(m_window.findChild<PreciseTimer *>(QStringLiteral("Timer1")))
{
    // Without them the figures would be wrong, not missing: say why at once.
    if (!m_delayTimer)
        std::fprintf(stderr, "bench: the window has no Timer1; the delay cannot be expired\n");
    if (QWidget *target = m_window.findChild<QWidget *>(QStringLiteral("Shape1")))
        target->installEventFilter(&paints);
    else
        std::fprintf(stderr, "bench: the window has no Shape1; no paint times are taken\n");
}

bool InProcessTrialWindow::showAndSettle()
{
    m_window.show();
    m_window.activateWindow();
    for (int waited = 0; waited < 5000; waited += 50) {
        runEventLoopFor(50);
        const QWindow *handle = m_window.windowHandle();
        if (handle && handle->isExposed() && QGuiApplication::focusWindow() == handle) {
            // The first frames, fonts and glyph caches come in the first
            // moments after mapping; none of that belongs to a trial.
            runEventLoopFor(300);
            return true;
        }
    }
    return false;
}

void InProcessTrialWindow::trigger()
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&m_window, &release);
}

void InProcessTrialWindow::expireDelay()
{
    if (m_delayTimer)
        Q_EMIT m_delayTimer->timeout();
}

QPoint InProcessTrialWindow::targetCentre() const
{
    const QWidget *target = m_window.findChild<QWidget *>(QStringLiteral("Shape1"));
    return target ? target->mapToGlobal(target->rect().center()) : QPoint(-1, -1);
}

QString InProcessTrialWindow::timePanelText() const
{
    return m_window.timePanelText();
}

int shownMilliseconds(const QString &timePanelText)
{
    // Whatever the decimal separator: the digits are the milliseconds.
    QString digits;
    for (QChar c : timePanelText) {
        if (c.isDigit())
            digits += c;
    }
    bool ok = false;
    const int ms = digits.toInt(&ok);
    if (!ok || timePanelText.contains(QLatin1Char('-')))
        return -1;
    return ms;
}

} // namespace zask::bench
