// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "StaticTextInterface.h"

#include <QAccessibleWidget>

class QLabel;

namespace zask {

// The message line: a label whose text can be read as text, not only as its
// name.
class MessageLineAccessible : public QAccessibleWidget, public StaticTextInterface
{
public:
    explicit MessageLineAccessible(QLabel *line);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

protected:
    QString staticText() const override;

private:
    QLabel *line() const;
};

} // namespace zask
