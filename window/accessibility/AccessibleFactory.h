// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace zask {

// What assistive technology is shown of the main window where Qt's own view
// of a component falls short: the window as a frame, the band's control as a
// toolbar with named buttons, the status bar with its panels, the message
// line with its text and the target as a graphic. The announcements have
// interfaces of their own (see TrialAnnouncer).
class AccessibleFactory
{
public:
    // Once per process, before the window is built; later calls do nothing.
    static void install();

    static QAccessibleInterface *create(const QString &className, QObject *object);
};

} // namespace zask
