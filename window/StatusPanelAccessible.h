// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "StaticTextInterface.h"
#include "StatusBar.h"

#include <QAccessibleInterface>
#include <QPointer>

namespace zask {

// One panel of the status bar: a label whose name and text are the panel's.
// The panels are drawn by the bar and have no widget of their own.
class StatusPanelAccessible : public QAccessibleInterface, public StaticTextInterface
{
public:
    StatusPanelAccessible(StatusBar *statusBar, StatusBar::Panel panel);

    bool isValid() const override { return !m_statusBar.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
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
