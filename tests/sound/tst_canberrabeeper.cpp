// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/CanberraBeeper.h"

#include <QApplication>
#include <QTest>

// The real beeper on whatever sound this machine has, which may be none.
class CanberraBeeperTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beepsInARowAreHandedOverAndTheBeeperStopsCleanly();
    void warmUpAndBeepsInAnyOrderStopCleanly_data();
    void warmUpAndBeepsInAnyOrderStopCleanly();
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

void CanberraBeeperTest::warmUpAndBeepsInAnyOrderStopCleanly_data()
{
    QTest::addColumn<bool>("warmUpFirst");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<bool>("warmUpAfter");
    QTest::addColumn<QString>("ownSound");
    const QString missing = QStringLiteral("/nonexistent/false-start.wav");
    QTest::newRow("warm-up alone") << true << 0 << false << QString();
    QTest::newRow("warm-up, then beeps") << true << 5 << false << QString();
    QTest::newRow("beeps, then warm-up") << false << 5 << true << QString();
    QTest::newRow("warm-up twice around beeps") << true << 2 << true << QString();
    QTest::newRow("own sound missing") << true << 3 << false << missing;
}

void CanberraBeeperTest::warmUpAndBeepsInAnyOrderStopCleanly()
{
    QFETCH(bool, warmUpFirst);
    QFETCH(int, beeps);
    QFETCH(bool, warmUpAfter);
    QFETCH(QString, ownSound);
    {
        zask::CanberraBeeper beeper(ownSound.isEmpty()
                                        ? zask::CanberraBeeper::ownSoundFileBesideProgram()
                                        : ownSound.toStdString());
        if (warmUpFirst)
            beeper.warmUp();
        for (int i = 0; i < beeps; ++i)
            beeper.beep();
        if (warmUpAfter)
            beeper.warmUp();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

QTEST_MAIN(CanberraBeeperTest)
#include "tst_canberrabeeper.moc"
