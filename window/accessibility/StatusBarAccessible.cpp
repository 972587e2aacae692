// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StatusBarAccessible.h"

#include "StatusPanelAccessible.h"

namespace zask {

// Puts the two panels, which are no widgets, ahead of the status bar's real children in the
// accessible tree. Their interfaces are registered with Qt and kept by id until the destructor
// deletes them. A panel's change of text is passed on through the event loop as a change of name.
StatusBarAccessible::StatusBarAccessible(StatusBar *statusBar)
    : QAccessibleWidget(statusBar, QAccessible::StatusBar)
{
    // The panel's enum value is its place in the array and so also its child index.
    for (const StatusBar::Panel panel : {StatusBar::TimePanel, StatusBar::MessagePanel})
        m_panels.at(panel) =
            QAccessible::registerAccessibleInterface(new StatusPanelAccessible(statusBar, panel));
    const std::array<QAccessible::Id, 2> panels = m_panels;
    m_textChanges = QObject::connect(
        statusBar, &StatusBar::panelTextChanged, statusBar,
        [panels, statusBar](StatusBar::Panel panel) {
            // Told once the handler that wrote the panel is done, like the
            // announcements (see TrialAnnouncer); by then the panel's
            // interface may be gone, so it is looked up by its id.
            const QAccessible::Id id = panels.at(panel);
            QMetaObject::invokeMethod(
                statusBar,
                [id] {
                    if (QAccessibleInterface *iface = QAccessible::accessibleInterface(id)) {
                        QAccessibleEvent renamed(iface, QAccessible::NameChanged);
                        QAccessible::updateAccessibility(&renamed);
                    }
                },
                Qt::QueuedConnection);
        });
}

StatusBarAccessible::~StatusBarAccessible()
{
    // The connection's context is the status bar, so without this it would last as long as the
    // bar, not just as long as this interface.
    QObject::disconnect(m_textChanges);
    for (const QAccessible::Id id : m_panels)
        QAccessible::deleteAccessibleInterface(id);
}

int StatusBarAccessible::childCount() const
{
    return int(m_panels.size()) + QAccessibleWidget::childCount();
}

QAccessibleInterface *StatusBarAccessible::child(int index) const
{
    if (index >= 0 && index < int(m_panels.size()))
        return QAccessible::accessibleInterface(m_panels.at(index));
    // With two panels, index 2 is the base class's child 0.
    return QAccessibleWidget::child(index - int(m_panels.size()));
}

int StatusBarAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (int panel = 0; panel < int(m_panels.size()); ++panel) {
        // The null test keeps a null child from matching a panel whose interface is gone.
        if (child && QAccessible::accessibleInterface(m_panels.at(panel)) == child)
            return panel;
    }
    const int component = QAccessibleWidget::indexOfChild(child);
    // A miss must stay negative: -1 shifted by 2 would name panel 1.
    return component < 0 ? component : component + int(m_panels.size());
}

} // namespace zask
