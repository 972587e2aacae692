// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The X server the office tests run under stays as it is when its last client
// leaves. The office connects to it twice while starting (once to see which
// desktop it is on, once for good), and after creating a new profile it ends
// and starts again; an X server that resets whenever it has no client drops
// the office's next connection mid-setup, and the office ends with status 0
// without ever listening on its pipe.

#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char probeName[] = "ZASK_DISPLAY_KEPT_PROBE";

// What a new connection learns of the probe name: its atom (XCB_ATOM_NONE
// where the server does not know it; made first where make is true), or why
// there is no answer.
struct Probe
{
    xcb_atom_t atom = XCB_ATOM_NONE;
    QString failure;
};

Probe probe(bool make)
{
    Probe result;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (const int error = xcb_connection_has_error(connection); error != 0) {
        result.failure = QStringLiteral("no connection to the X server (xcb error %1)").arg(error);
    } else {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, make ? 0 : 1, uint16_t(std::strlen(probeName)), probeName);
        if (xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
            result.atom = reply->atom;
            std::free(reply);
        } else {
            result.failure = QStringLiteral("the X server dropped the connection mid-request");
        }
    }
    xcb_disconnect(connection);
    return result;
}

} // namespace

class DisplayKeptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverKeepsItsStateWhenTheLastClientLeaves();
};

void DisplayKeptTest::serverKeepsItsStateWhenTheLastClientLeaves()
{
    // This test is the server's only client: each disconnect leaves it with
    // none. A server that resets then forgets every atom made before.
    const Probe made = probe(true);
    QVERIFY2(made.failure.isEmpty(), qPrintable(made.failure));
    QVERIFY(made.atom != XCB_ATOM_NONE);
    for (int round = 0; round < 5; ++round) {
        const Probe found = probe(false);
        QVERIFY2(found.failure.isEmpty(), qPrintable(found.failure));
        QCOMPARE(found.atom, made.atom);
    }
}

QTEST_GUILESS_MAIN(DisplayKeptTest)
#include "tst_displaykept.moc"
