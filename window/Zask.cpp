// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automation/AutomationThread.h"
#include "sound/FirstFrameWatch.h"
#include "window/RealTrialDevices.h"
#include "window/ufZaskMain.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char *argv[])
{
    // Qt reads its own options from the command line; the program has none.
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZASK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZASK_APPLICATION_ID));

    // The export's automation needs the thread set up before the window
    // exists, and released only after the window is gone.
    zask::AutomationThread automation;
    try {
        // The system's clock, a random source and the desktop's alert sound,
        // kept until the window is gone.
        zask::RealTrialDevices devices;
        zask::TfmZaskzask fmZaskzask(devices.ticks, devices.random, devices.beeper);
        zask::FirstFrameWatch warmUp(fmZaskzask, [&devices] { devices.beeper.warmUp(); });
        fmZaskzask.show();
        return QApplication::exec();
    } catch (const std::exception &error) {
        // Only a window that could not be built at all gets here; once it
        // runs, its own error handling shows every error.
        std::fprintf(stderr, "%s: %s\n", qPrintable(QApplication::applicationName()), error.what());
        return EXIT_FAILURE;
    }
}
