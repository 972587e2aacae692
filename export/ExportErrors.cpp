// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExportErrors.h"

#include "automation/SystemMessage.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace zask {

using namespace automation;

namespace {

// A server's own 16-bit code travels as a status of the interface facility, as usual.
HRESULT exceptionCode(const EXCEPINFO &info)
{
    // The server's full status comes first; its 16-bit code counts only where that is zero.
    if (info.scode != 0)
        return info.scode;
    // A code of 1001, 0x3E9, becomes 0x800405E9.
    if (info.wCode != 0)
        return static_cast<HRESULT>(0x80040200u + info.wCode);
    // With neither given, the error still carries a failing status.
    return DISP_E_EXCEPTION;
}

} // namespace

AutomationStatusError::AutomationStatusError(HRESULT status)
    : ExportError(statusMessageText(status)), m_status(status)
{
}

MemberNotSupportedError::MemberNotSupportedError(const std::string &memberName)
    : ExportError("Method '" + memberName + "' is not supported by the automation object")
{
}

NotAnObjectError::NotAnObjectError(const std::string &memberName)
    : ExportError("The value returned by '" + memberName +
                  "' does not refer to an automation object")
{
}

// The shown text is the server's description, trimmed, or else the message for the code; source,
// help file and help context go along unchanged.
ServerExceptionError ServerExceptionError::fromExcepInfo(const EXCEPINFO &info)
{
    const HRESULT code = exceptionCode(info);
    std::string description = utf8FromBstr(info.bstrDescription);
    // Trims a copy, so the error's own description keeps the server's exact wording.
    std::string text = trimmedMessageText(description);
    // Also reached when the description held nothing but spaces, full stops and control
    // characters.
    if (text.empty())
        text = statusMessageText(code);
    return ServerExceptionError(text, code, std::move(description), utf8FromBstr(info.bstrSource),
                                utf8FromBstr(info.bstrHelpFile), info.dwHelpContext);
}

ServerExceptionError::ServerExceptionError(const std::string &text, HRESULT code,
                                           std::string description, std::string source,
                                           std::string helpFile, DWORD helpContext)
    : ExportError(text), m_code(code), m_description(std::move(description)),
      m_source(std::move(source)), m_helpFile(std::move(helpFile)), m_helpContext(helpContext)
{
}

std::string trimmedMessageText(std::string text)
{
    // Works from the end only: "Failed. Retry. " becomes "Failed. Retry", with the inner full stop
    // kept.
    while (!text.empty()) {
        const auto last = static_cast<unsigned char>(text.back());
        if (last != ' ' && last != '.' && last >= 0x20 && last != 0x7F)
            break;
        text.pop_back();
    }
    return text;
}

std::string statusMessageText(HRESULT status)
{
    std::string text = trimmedMessageText(systemMessageText(status));
    // Tested after trimming, so a system message of blanks alone also gives way to the generic
    // text.
    if (!text.empty())
        return text;
    char generic[40];
    // The casts print the status as its 32 bits, so a negative one reads 80020009 and not as a
    // signed number. The text takes 25 characters and the terminator, which fits the buffer.
    std::snprintf(generic, sizeof generic, "Automation error %08X",
                  static_cast<unsigned>(static_cast<std::uint32_t>(status)));
    return generic;
}

} // namespace zask
