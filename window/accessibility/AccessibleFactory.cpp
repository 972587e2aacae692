// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AccessibleFactory.h"

#include "MessageLineAccessible.h"
#include "StatusBarAccessible.h"
#include "TargetAccessible.h"
#include "ToolBarAccessible.h"
#include "ToolButtonAccessible.h"
#include "WindowAccessible.h"
#include "window/StatusBar.h"
#include "window/TargetShape.h"
#include "window/ToolBar.h"
#include "window/ufZaskMain.h"

#include <QAccessible>
#include <QLabel>
#include <QToolButton>

namespace zask {

namespace {

// Chooses the accessible interface for those widgets of the main window that get one of their own.
// Once installed, create() is called by Qt with a class name and an object; the exact match of
// that name with a type's meta-object settles both the wrapper and the downcast. A null result
// passes the request on, so other widgets keep Qt's interfaces.
bool isNamed(const QString &className, const QMetaObject &type)
{
    return className == QLatin1String(type.className());
}

} // namespace

void AccessibleFactory::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Factories installed later are asked first, so this one comes before
    // the widgets' own that QApplication installs.
    QAccessible::installFactory(&AccessibleFactory::create);
}

QAccessibleInterface *AccessibleFactory::create(const QString &className, QObject *object)
{
    if (!object)
        return nullptr;
    // This check is what allows the unchecked cast to QWidget below.
    if (!object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (isNamed(className, TfmZaskzask::staticMetaObject))
        return new WindowAccessible(widget);
    if (isNamed(className, TargetShape::staticMetaObject))
        return new TargetAccessible(static_cast<TargetShape *>(widget));
    if (isNamed(className, StatusBar::staticMetaObject))
        return new StatusBarAccessible(static_cast<StatusBar *>(widget));
    if (isNamed(className, ToolBar::staticMetaObject))
        return new ToolBarAccessible(widget);
    // The class name alone is too common here: a tool button whose direct parent is not a ToolBar,
    // or that has no parent, keeps Qt's own interface.
    if (isNamed(className, QToolButton::staticMetaObject) &&
        qobject_cast<const ToolBar *>(widget->parentWidget()))
        return new ToolButtonAccessible(static_cast<QToolButton *>(widget));
    // Likewise, a label counts as the message line only as a direct child of the main window.
    if (isNamed(className, QLabel::staticMetaObject) &&
        qobject_cast<const TfmZaskzask *>(widget->parentWidget()))
        return new MessageLineAccessible(static_cast<QLabel *>(widget));
    return nullptr;
}

} // namespace zask
