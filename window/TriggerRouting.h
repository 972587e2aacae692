// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <Qt>

class QKeyEvent;

namespace zask {

// Which presses reach the trial's trigger.
class TriggerRouting
{
public:
    // Tab and Shift+Tab belong to dialog navigation, which finds nothing to
    // move the focus to in this window and so does nothing. With Ctrl or Alt
    // held they are ordinary keys.
    static bool isDialogNavigation(const QKeyEvent &event);

    // Left, right and middle trigger; the side buttons do not.
    static bool isTriggerButton(Qt::MouseButton button);
};

} // namespace zask
