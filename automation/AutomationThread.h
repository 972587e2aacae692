// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace zask {

// Automation for the life of one thread: CoInitialize when made, CoUninitialize
// when destroyed if the former succeeded. main() holds one around the window's life.
class AutomationThread
{
public:
    AutomationThread();
    ~AutomationThread();

    AutomationThread(const AutomationThread &) = delete;
    AutomationThread &operator=(const AutomationThread &) = delete;

    bool initialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};

} // namespace zask
