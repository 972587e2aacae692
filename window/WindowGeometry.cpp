// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowGeometry.h"

#include <algorithm>

namespace zask::WindowGeometry {

QPoint startOrigin(const QRect &screen, QSize outer)
{
    return screen.topLeft() + QPoint(std::max(0, (screen.width() - outer.width()) / 2),
                                     std::max(0, (screen.height() - outer.height()) / 2));
}

QSize clientSizeFor(const QMargins &frame, QSize outer)
{
    return {std::max(0, outer.width() - frame.left() - frame.right()),
            std::max(0, outer.height() - frame.top() - frame.bottom())};
}

QPoint targetOrigin(QSize client, int statusBarHeight, QSize target)
{
    // C++ integer division truncates toward zero, which is the rule wanted.
    return {(client.width() - target.width()) / 2,
            (client.height() - statusBarHeight - target.height()) / 2};
}

ClientArea clientArea(QSize window, int barExtent, int statusBarHeight, QSize target,
                      bool targetShown)
{
    ClientArea area;
    // Bars are only ever added, so this settles after at most three rounds.
    for (;;) {
        area.size = QSize(std::max(0, window.width() - (area.verticalBar ? barExtent : 0)),
                          std::max(0, window.height() - (area.horizontalBar ? barExtent : 0)));
        // A part above or left of the client area is out of reach; below the
        // target the status bar must still find room.
        const QPoint origin = targetOrigin(area.size, statusBarHeight, target);
        area.scrollable = targetShown ? QSize(origin.x() + target.width(),
                                              origin.y() + target.height() + statusBarHeight)
                                      : QSize(0, 0);
        const bool needHorizontal = area.scrollable.width() > area.size.width();
        const bool needVertical = area.scrollable.height() > area.size.height();
        if ((!needHorizontal || area.horizontalBar) && (!needVertical || area.verticalBar))
            return area;
        area.horizontalBar = area.horizontalBar || needHorizontal;
        area.verticalBar = area.verticalBar || needVertical;
    }
}

} // namespace zask::WindowGeometry
