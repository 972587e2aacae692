#pragma once

#include <QPoint>
#include <QSize>

namespace zask {

// Where the target's top-left corner goes so that it sits in the middle of the
// client area less the status bar, measured from the client area's top edge.
// The band and the message line are not allowed for, so in a low window they
// cover the target's top. Halves are truncated toward zero, so in a window
// lower or narrower than the target the corner lies above or left of the
// client area.
QPoint centredTargetOrigin(QSize client, int statusBarHeight, QSize target);

} // namespace zask
