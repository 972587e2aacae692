// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToolBarAccessible.h"

#include <QWidget>

namespace zask {

// Wraps the toolbar widget and names it by its window title unless an accessible name is set;
// other texts come from the base class.
ToolBarAccessible::ToolBarAccessible(QWidget *toolBar)
    : QAccessibleWidget(toolBar, QAccessible::ToolBar)
{
}

QString ToolBarAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return widget()->windowTitle();
    return QAccessibleWidget::text(t);
}

} // namespace zask
