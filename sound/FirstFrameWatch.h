// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace zask {

// Runs a function once, as soon as a window's first frame has been handed to
// the window system: for start-up work that must not compete with drawing it.
// Made before the window is shown.
class FirstFrameWatch final : public QObject
{
public:
    FirstFrameWatch(QWidget &window, std::function<void()> then);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_then;
};

} // namespace zask
