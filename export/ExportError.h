#pragma once

#include <stdexcept>
#include <string>

namespace zask {

// Every failure of the spreadsheet export. what() is the UTF-8 text shown to
// the user, without a closing full stop.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const std::string &text) : std::runtime_error(text) {}
};

} // namespace zask
