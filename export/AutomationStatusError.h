#pragma once

#include "ExportError.h"

#include "automation/Types.h"

namespace zask {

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

} // namespace zask
