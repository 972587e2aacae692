/*
 * Makes the user's text for a failing status: the system's message with its end trimmed, or a
 * generic one where nothing is left.
 */
#include "ErrorText.h"

#include "automation/SystemMessage.h"

#include <cstdio>

namespace zask {

std::string trimmedMessageText(std::string text)
{
    while (!text.empty()) {
        // Unsigned, so that the bytes of a UTF-8 character, 0x80 and above, do not compare as
        // control characters.
        const auto last = static_cast<unsigned char>(text.back());
        if (last != ' ' && last != '.' && last >= 0x20 && last != 0x7F)
            break;
        text.pop_back();
    }
    return text;
}

std::string statusMessageText(automation::HRESULT status)
{
    std::string text = trimmedMessageText(automation::systemMessageText(status));
    if (!text.empty())
        return text;
    char generic[40];
    std::snprintf(generic, sizeof generic, "Automation error %08X",
                  static_cast<unsigned>(static_cast<std::uint32_t>(status)));
    return generic;
}

} // namespace zask
