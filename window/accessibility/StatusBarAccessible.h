// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "window/StatusBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>

#include <array>

namespace zask {

// The status bar: its two panels, as labels, before its size grip.
class StatusBarAccessible : public QAccessibleWidget
{
public:
    explicit StatusBarAccessible(StatusBar *statusBar);
    ~StatusBarAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    std::array<QAccessible::Id, 2> m_panels;
    QMetaObject::Connection m_textChanges;
};

} // namespace zask
