// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

namespace zask {

// The target: a yellow disc with a thin black rim, as large as fits its square.
// Presses on it are left to the window beneath, which treats them like
// presses on its bare surface.
//
// The widget itself stays on screen; the target comes and goes by what it
// paints. Showing a widget costs round trips to the X server (Qt asks where
// the pointer is, to send enter events) before the first pixel can be drawn,
// and that time would count against the user's reaction.
class TargetShape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ isShown WRITE setShown)

public:
    explicit TargetShape(QWidget *parent = nullptr);

    bool isShown() const { return m_shown; }
    // Schedules the change like update(); call repaint() to see it at once.
    void setShown(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_shown = false;
};

} // namespace zask
