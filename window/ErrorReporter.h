// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace zask {

// The program's default error handling. Everything Qt calls into runs through
// run(): an error escaping it is shown in a modal error box over the owner, and
// the event loop goes on as before. Nothing is logged.
class ErrorReporter
{
public:
    explicit ErrorReporter(QWidget &owner) : m_owner(owner) {}

    template <typename Handler> void run(Handler &&handler) noexcept
    {
        try {
            handler();
        } catch (const std::exception &error) {
            show(QString::fromUtf8(error.what()));
        } catch (...) {
            show(QStringLiteral("Unknown error"));
        }
    }

    // The error box: stop icon, OK, the application's title as caption. Any
    // mouse grab is let go first, so the box can be answered.
    void show(const QString &message) noexcept;

    // The box's text: a full stop is added unless the message is empty or
    // already ends in a full stop or in a character of lower code (a space,
    // an exclamation mark, a comma and the like).
    static QString boxText(const QString &message);

private:
    QWidget &m_owner;
};

} // namespace zask
