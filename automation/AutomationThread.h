// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace zask {

// Automation for the life of one thread: CoInitialize when made and
// CoUninitialize when destroyed, the latter only if the former succeeded.
// The program's main() holds one from before the main window is created until
// after it is gone:
//
//     int main(int argc, char **argv)
//     {
//         QApplication application(argc, argv);
//         zask::AutomationThread automation;
//         ... create and show the window, run the event loop ...
//     }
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
