// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToolBar.h"

namespace zask {

ToolBar::ToolBar(QWidget *parent) : QWidget(parent) {}

} // namespace zask
