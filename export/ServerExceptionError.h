#pragma once

#include "ExportError.h"

#include "automation/Dispatch.h"

#include <string>

namespace zask {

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

} // namespace zask
