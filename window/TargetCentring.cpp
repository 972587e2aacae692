#include "TargetCentring.h"

namespace zask {

QPoint centredTargetOrigin(QSize client, int statusBarHeight, QSize target)
{
    // C++ integer division truncates toward zero, which is the rule wanted.
    return {(client.width() - target.width()) / 2,
            (client.height() - statusBarHeight - target.height()) / 2};
}

} // namespace zask
