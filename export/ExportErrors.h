// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automation/Dispatch.h"
#include "automation/Types.h"

#include <stdexcept>
#include <string>

// Every way the spreadsheet export can fail, and every text of its own that
// the user reads in the error box.

namespace zask {

// Every failure of the spreadsheet export. what() is the UTF-8 text shown to
// the user, without a closing full stop.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const std::string &text) : std::runtime_error(text) {}
};

// A failing status from creating the object, looking up a name or calling a
// member; the text is the system's message for the status.
class AutomationStatusError : public ExportError
{
public:
    explicit AutomationStatusError(automation::HRESULT status);

    automation::HRESULT status() const { return m_status; }

private:
    automation::HRESULT m_status;
};

// The automation object does not know a member's name.
class MemberNotSupportedError : public ExportError
{
public:
    explicit MemberNotSupportedError(const std::string &memberName);
};

// A member call gave back something other than an automation object where the
// export goes on to call members of the result.
class NotAnObjectError : public ExportError
{
public:
    explicit NotAnObjectError(const std::string &memberName);
};

// The server reported an exception from a member call. The text is its
// description, trimmed; where the server gave none, the system's text for its
// status code.
class ServerExceptionError : public ExportError
{
public:
    // Takes the details out of a filled-in record; the record's strings are
    // left for the caller to free.
    static ServerExceptionError fromExcepInfo(const automation::EXCEPINFO &info);

    automation::HRESULT code() const { return m_code; }
    const std::string &description() const { return m_description; }
    const std::string &source() const { return m_source; }
    const std::string &helpFile() const { return m_helpFile; }
    automation::DWORD helpContext() const { return m_helpContext; }

private:
    ServerExceptionError(const std::string &text, automation::HRESULT code, std::string description,
                         std::string source, std::string helpFile, automation::DWORD helpContext);

    automation::HRESULT m_code;
    std::string m_description;
    std::string m_source;
    std::string m_helpFile;
    automation::DWORD m_helpContext;
};

// A text from the system or a server as the error box shows it: without
// trailing spaces, control characters and full stops.
std::string trimmedMessageText(std::string text);

// What the user reads for a failing status: the system's message for it, or
// where the system has none, a generic text with the status as eight
// upper-case hexadecimal digits.
std::string statusMessageText(automation::HRESULT status);

} // namespace zask
