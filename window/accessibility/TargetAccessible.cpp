// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TargetAccessible.h"

#include "window/TargetShape.h"

namespace zask {

// Wraps the target's widget as a graphic with a fallback name, and ties its visibility to
// isShown().
TargetAccessible::TargetAccessible(TargetShape *target)
    : QAccessibleWidget(target, QAccessible::Graphic)
{
}

TargetShape *TargetAccessible::target() const
{
    return static_cast<TargetShape *>(widget());
}

QString TargetAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && target()->accessibleName().isEmpty())
        return QStringLiteral("target");
    return QAccessibleWidget::text(t);
}

QAccessible::State TargetAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The flag is only ever added here: a shown target in a hidden window stays invisible, as the
    // base class found it.
    if (!target()->isShown())
        state.invisible = true;
    return state;
}

} // namespace zask
