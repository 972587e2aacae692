// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "outside/OutsideContract.h"

#include <QWidget>

namespace zask {

// The band container along the top edge: one band with a gripper at its left
// end and a single control, the toolbar, laid into the band beside it.
class CoolBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BandHeight = outside::BandHeight;
    // The gripper and the band's edge take this much before the control.
    static constexpr int ControlLeft = 9;
    static constexpr int ControlHeight = 25;

    explicit CoolBar(QWidget *parent = nullptr);

    void setBandControl(QWidget *control);
    QWidget *bandControl() const { return m_bandControl; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutBandControl();

    QWidget *m_bandControl = nullptr;
};

} // namespace zask
