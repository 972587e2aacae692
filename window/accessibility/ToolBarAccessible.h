// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleWidget>

namespace zask {

// The control in the band: a toolbar, named by its caption as a Qt toolbar
// is by its window title.
class ToolBarAccessible : public QAccessibleWidget
{
public:
    explicit ToolBarAccessible(QWidget *toolBar);

    QString text(QAccessible::Text t) const override;
};

} // namespace zask
