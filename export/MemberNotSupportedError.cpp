/*
 * Builds the error text around the member name the object did not recognise.
 */
#include "MemberNotSupportedError.h"

namespace zask {

MemberNotSupportedError::MemberNotSupportedError(const std::string &memberName)
    : ExportError("Method '" + memberName + "' is not supported by the automation object")
{
}

} // namespace zask
