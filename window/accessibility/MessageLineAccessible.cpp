// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MessageLineAccessible.h"

#include <QLabel>

namespace zask {

// Makes the label's current text serve both as its name and as the content of the text interface,
// read from the widget at each call.
MessageLineAccessible::MessageLineAccessible(QLabel *line)
    : QAccessibleWidget(line, QAccessible::StaticText)
{
}

QLabel *MessageLineAccessible::line() const
{
    return static_cast<QLabel *>(widget());
}

QString MessageLineAccessible::text(QAccessible::Text t) const
{
    // An accessible name set on the widget takes precedence over the shown text.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return staticText();
    return QAccessibleWidget::text(t);
}

QString MessageLineAccessible::staticText() const
{
    return line()->text();
}

QAccessible::State MessageLineAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

void *MessageLineAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must come before the conversion to a void pointer: with two base classes, the text
    // part need not lie at the address of this object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

} // namespace zask
