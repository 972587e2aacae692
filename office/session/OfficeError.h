// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <string>

namespace zask {

// A failure in reaching or driving LibreOffice. what() is UTF-8 text a user
// can act on; no UNO type ever leaves this library.
class OfficeError : public std::runtime_error
{
public:
    explicit OfficeError(const std::string &text) : std::runtime_error(text) {}
};

} // namespace zask
