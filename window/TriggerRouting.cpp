// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TriggerRouting.h"

#include <QKeyEvent>

namespace zask {

bool TriggerRouting::isDialogNavigation(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Shift+Tab arrives as Backtab on most systems, as Tab with Shift on some.
    return event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
}

bool TriggerRouting::isTriggerButton(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

} // namespace zask
