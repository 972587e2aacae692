#pragma once

#include "automation/Types.h"

#include <string>

namespace zask {

// A text from the system or a server as the error box shows it: without
// trailing spaces, control characters and full stops.
std::string trimmedMessageText(std::string text);

// What the user reads for a failing status: the system's message for it, or
// where the system has none, a generic text with the status as eight
// upper-case hexadecimal digits.
std::string statusMessageText(automation::HRESULT status);

} // namespace zask
