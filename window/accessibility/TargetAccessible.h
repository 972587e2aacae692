// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleWidget>

namespace zask {

class TargetShape;

// The target: a graphic, visible to a reader only while its disc is drawn.
// The widget itself never leaves the screen (see TargetShape), so its
// visibility is the disc's and not the widget's.
class TargetAccessible : public QAccessibleWidget
{
public:
    explicit TargetAccessible(TargetShape *target);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

private:
    TargetShape *target() const;
};

} // namespace zask
