#include "AutomationThread.h"

#include "Runtime.h"

namespace zask {

AutomationThread::AutomationThread()
    : m_initialized(automation::SUCCEEDED(automation::CoInitialize(nullptr)))
{
}

AutomationThread::~AutomationThread()
{
    if (m_initialized)
        automation::CoUninitialize();
}

} // namespace zask
