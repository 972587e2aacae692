#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace zask {

// Where the window first appears and how large it is, frame included.
class StartPlacement
{
public:
    static constexpr QSize OuterSize{696, 480};

    // The frame's top-left corner: centred on the screen, but never above or
    // left of it.
    static QPoint centredOn(const QRect &screen, QSize outer = OuterSize);

    // The client size that gives the outer size with the given frame.
    static QSize clientSizeFor(const QMargins &frame, QSize outer = OuterSize);
};

} // namespace zask
