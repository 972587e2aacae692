// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/CanberraBeeper.h"

#include <QApplication>
#include <QTest>

// The real beeper on whatever sound this machine has, which may be none.
class CanberraBeeperTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beepsInARowAreHandedOverAndTheBeeperStopsCleanly();
};

void CanberraBeeperTest::beepsInARowAreHandedOverAndTheBeeperStopsCleanly()
{
    {
        zask::CanberraBeeper beeper;
        for (int i = 0; i < 20; ++i)
            beeper.beep();
        // Whatever the sound thread asks of the main thread on failing (the
        // window system's bell) must be harmless too.
        QCoreApplication::processEvents();
    }
    // Gone with nothing left running: a fallback bell still queued for the
    // main thread finds the application alive.
    QCoreApplication::processEvents();
}

QTEST_MAIN(CanberraBeeperTest)
#include "tst_canberrabeeper.moc"
