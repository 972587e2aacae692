// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// The window's geometry rules, apart from any widget: where it first appears,
// how large it is, where the target goes and when scroll bars come up.
namespace zask::WindowGeometry {

// The window's size, frame included.
inline constexpr QSize OuterSize{696, 480};

// The frame's top-left corner: centred on the screen, but never above or left
// of it.
QPoint startOrigin(const QRect &screen, QSize outer = OuterSize);

// The client size that gives the outer size with the given frame.
QSize clientSizeFor(const QMargins &frame, QSize outer = OuterSize);

// Where the target's top-left corner goes so that it sits in the middle of the
// client area less the status bar, measured from the client area's top edge.
// The band and the message line are not allowed for, so in a low window they
// cover the target's top. Halves are truncated toward zero, so in a window
// lower or narrower than the target the corner lies above or left of the
// client area.
QPoint targetOrigin(QSize client, int statusBarHeight, QSize target);

struct ClientArea
{
    // The window less the scroll bars shown.
    QSize size;
    bool horizontalBar = false;
    bool verticalBar = false;
    // How far the shown target reaches, counted from the client area's
    // top-left corner; empty while it is hidden.
    QSize scrollable;
};

// The client area of a window of the given size: a shown target that reaches
// past its right or bottom edge calls for a scroll bar, which narrows the
// client area, re-centres the target and may call for the other bar.
ClientArea clientArea(QSize window, int barExtent, int statusBarHeight, QSize target,
                      bool targetShown);

} // namespace zask::WindowGeometry
