/*
 * Builds the error text around the member whose result was no object.
 */
#include "NotAnObjectError.h"

namespace zask {

NotAnObjectError::NotAnObjectError(const std::string &memberName)
    : ExportError("The value returned by '" + memberName +
                  "' does not refer to an automation object")
{
}

} // namespace zask
