/*
 * Turns a failing status into an exception with its text and code.
 */
#include "AutomationStatusError.h"

#include "ErrorText.h"

namespace zask {

AutomationStatusError::AutomationStatusError(automation::HRESULT status)
    : ExportError(statusMessageText(status)), m_status(status)
{
}

} // namespace zask
