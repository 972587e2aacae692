// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "LeafAccessible.h"
#include "StaticTextInterface.h"
#include "window/StatusBar.h"

#include <QPointer>

namespace zask {

// One panel of the status bar: a label whose name and text are the panel's.
// The panels are drawn by the bar and have no widget of their own.
class StatusPanelAccessible : public LeafAccessible, public StaticTextInterface
{
public:
    StatusPanelAccessible(StatusBar *statusBar, StatusBar::Panel panel);

    bool isValid() const override { return !m_statusBar.isNull(); }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

protected:
    QString staticText() const override;

private:
    QPointer<StatusBar> m_statusBar;
    StatusBar::Panel m_panel;
};

} // namespace zask
