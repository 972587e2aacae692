// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ErrorReporter.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

namespace zask {

QString ErrorReporter::boxText(const QString &message)
{
    if (message.isEmpty() || message.back() <= QLatin1Char('.'))
        return message;
    return message + QLatin1Char('.');
}

void ErrorReporter::show(const QString &message) noexcept
{
    try {
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                        boxText(message), QMessageBox::Ok, &m_owner);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    } catch (...) {
        // With no memory left even for the box there is nobody left to tell;
        // the event loop must still go on.
    }
}

} // namespace zask
