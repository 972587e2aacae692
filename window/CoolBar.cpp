// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CoolBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace zask {

namespace {
// The band ends two pixels short of each side, and the control ends six
// pixels short of the band's right end.
constexpr int BandInset = 2;
constexpr int ControlRightGap = 6;
constexpr int GripperLeft = 2;
constexpr int GripperWidth = 5;
} // namespace

CoolBar::CoolBar(QWidget *parent) : QWidget(parent)
{
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

// The control is neither reparented nor owned here; its geometry is set in its own parent's
// coordinates. Null is accepted and stops the layout.
void CoolBar::setBandControl(QWidget *control)
{
    m_bandControl = control;
    layOutBandControl();
}

QSize CoolBar::sizeHint() const
{
    // 9 + 6 + 2 = 17 pixels wide: the room around the control, without the control's own width.
    return {ControlLeft + ControlRightGap + BandInset, BandHeight};
}

void CoolBar::resizeEvent(QResizeEvent *)
{
    layOutBandControl();
}

void CoolBar::layOutBandControl()
{
    if (!m_bandControl)
        return;
    // At a width of 200 the band ends at 198 and the control gets 198 - 6 - 9 = 183 pixels. At 10
    // the sum is -7, so it is held at 0.
    const int bandRight = width() - BandInset;
    m_bandControl->setGeometry(
        ControlLeft, 0, std::max(0, bandRight - ControlRightGap - ControlLeft), ControlHeight);
}

void CoolBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect band(0, 0, width(), height());
    qDrawShadePanel(&painter, band, palette(), false, 1);

    QStyleOption gripper;
    gripper.initFrom(this);
    gripper.rect = QRect(GripperLeft, BandInset, GripperWidth, height() - 2 * BandInset);
    // Tells the style that the bar runs horizontally, so the handle is drawn upright.
    gripper.state |= QStyle::State_Horizontal;
    style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &gripper, &painter, this);
}

} // namespace zask
