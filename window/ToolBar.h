// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

namespace zask {

// The control in the band that holds the tool buttons. A class of its own so
// that what it is never depends on where it stands: Qt 6.8 makes a widget's
// accessible interface as soon as its title is set, while the form is still
// being built and the band does not hold it yet.
class ToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit ToolBar(QWidget *parent = nullptr);
};

} // namespace zask
