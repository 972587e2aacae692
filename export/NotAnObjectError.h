#pragma once

#include "ExportError.h"

#include <string>

namespace zask {

// A member call gave back something other than an automation object where the
// export goes on to call members of the result.
class NotAnObjectError : public ExportError
{
public:
    explicit NotAnObjectError(const std::string &memberName);
};

} // namespace zask
