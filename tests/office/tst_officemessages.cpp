// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The office's exception messages as the user reads them.

#include "office/session/UnoText.h"

#include <QTest>

// Checks that userMessage removes a trailing source location, " at " with a file and line number,
// from an office message and leaves other texts alone. Each data row pairs a raw message with what
// the user should read, and one test function converts and compares them.
class OfficeMessagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sourceLocationIsDropped_data();
    void sourceLocationIsDropped();
};

void OfficeMessagesTest::sourceLocationIsDropped_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("bridge gone") << "Binary URP bridge disposed during call at "
                                    "./binaryurp/source/bridge.cxx:615"
                                 << "Binary URP bridge disposed during call";
    // Nothing is left when the location is the whole message.
    QTest::newRow("location only") << " at ./sc/source/ui/unoobj/cellsuno.cxx:42"
                                   << "";
    QTest::newRow("no location") << "document is read-only"
                                 << "document is read-only";
    // The word "at" and a closing number are not enough to count as a location.
    QTest::newRow("at in the text") << "stopped at row 12"
                                    << "stopped at row 12";
    // "12b" is not purely digits, so the text stays whole.
    QTest::newRow("not a line number") << "failed at ./a.cxx:12b"
                                       << "failed at ./a.cxx:12b";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("non-ASCII kept") << "Tabelle „Blatt1“ fehlt"
                                    << "Tabelle „Blatt1“ fehlt";
}

void OfficeMessagesTest::sourceLocationIsDropped()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);

    // QString and OUString both hold UTF-16 units, so the buffer can be reinterpreted; the length
    // is passed in units, too.
    const rtl::OUString unoMessage(reinterpret_cast<const sal_Unicode *>(message.utf16()),
                                   message.size());
    QCOMPARE(QString::fromStdString(zask::userMessage(unoMessage)), shown);
}

QTEST_GUILESS_MAIN(OfficeMessagesTest)
#include "tst_officemessages.moc"
