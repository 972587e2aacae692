/*
 * Works out the window's first position and client size from plain rectangles and margins, with
 * negative differences raised to zero.
 */
#include "StartPlacement.h"

#include <algorithm>

namespace zask {

// On a 1920x1080 screen a 696x480 window is offset by 612 and 300.
QPoint StartPlacement::centredOn(const QRect &screen, QSize outer)
{
    return screen.topLeft() + QPoint(std::max(0, (screen.width() - outer.width()) / 2),
                                     std::max(0, (screen.height() - outer.height()) / 2));
}

QSize StartPlacement::clientSizeFor(const QMargins &frame, QSize outer)
{
    return {std::max(0, outer.width() - frame.left() - frame.right()),
            std::max(0, outer.height() - frame.top() - frame.bottom())};
}

} // namespace zask
