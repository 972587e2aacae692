#pragma once

#include "ExportError.h"

#include <string>

namespace zask {

// The automation object does not know a member's name.
class MemberNotSupportedError : public ExportError
{
public:
    explicit MemberNotSupportedError(const std::string &memberName);
};

} // namespace zask
