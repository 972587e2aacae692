// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace zask::test {

// What the error box showed, read while it was up.
struct SeenBox
{
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    bool mouseGrabbed = true;
};

// Answers the next modal box with OK once it is up, noting what it showed.
inline void answerNextBox(SeenBox &seen)
{
    QTimer::singleShot(0, qApp, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return answerNextBox(seen);
        seen.shown = true;
        seen.icon = box->icon();
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.buttons = box->standardButtons();
        seen.mouseGrabbed = QWidget::mouseGrabber() != nullptr;
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace zask::test
