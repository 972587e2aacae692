#include "ServerExceptionError.h"

#include "ErrorText.h"

namespace zask {

using namespace automation;

// A server may give a 16-bit code of its own instead of a status; it is
// carried as a status of the interface facility, the usual way to make one
// value out of the two.
static HRESULT exceptionCode(const EXCEPINFO &info)
{
    if (info.scode != 0)
        return info.scode;
    if (info.wCode != 0)
        return static_cast<HRESULT>(0x80040200u + info.wCode);
    return DISP_E_EXCEPTION;
}

ServerExceptionError ServerExceptionError::fromExcepInfo(const EXCEPINFO &info)
{
    const HRESULT code = exceptionCode(info);
    std::string description = utf8FromBstr(info.bstrDescription);
    std::string text = trimmedMessageText(description);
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

} // namespace zask
