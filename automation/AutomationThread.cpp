// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AutomationThread.h"

#include "Runtime.h"

namespace zask {

// Keeps the thread's CoInitialize count balanced; S_FALSE also counts as success, so the
// destructor must run on the constructing thread.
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
