// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToolButtonAccessible.h"

#include <QAbstractButton>
#include <QMetaObject>

namespace zask {

// Lets a screen reader name and press a toolbar button. The press action is listed first, and only
// while the button is enabled; doing it queues a click, so whatever is connected to the button's
// clicked signal runs as for a mouse click.
ToolButtonAccessible::ToolButtonAccessible(QAbstractButton *button)
    : QAccessibleWidget(button, QAccessible::PushButton)
{
}

QAbstractButton *ToolButtonAccessible::button() const
{
    return static_cast<QAbstractButton *>(widget());
}

QString ToolButtonAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        const QString caption = button()->text();
        // The name is the first of these that is set: accessible name, caption, tool tip.
        return caption.isEmpty() ? widget()->toolTip() : caption;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State ToolButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = button()->isDown();
    return state;
}

QStringList ToolButtonAccessible::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled())
        names << pressAction();
    return names << QAccessibleWidget::actionNames();
}

void ToolButtonAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction()) {
        // Actions other than the press, such as setting the focus, are left to the base class.
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // The button may have been disabled since the reader asked for the action names.
    if (!widget()->isEnabled())
        return;
    // Clicked once the reader's call has returned: a command may open a
    // modal message box, and the reader must not wait on its answer.
    QMetaObject::invokeMethod(button(), &QAbstractButton::click, Qt::QueuedConnection);
}

QStringList ToolButtonAccessible::keyBindingsForAction(const QString &actionName) const
{
    // The press has no key of its own to report.
    if (actionName == pressAction())
        return {};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

} // namespace zask
