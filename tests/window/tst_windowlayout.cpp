// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrialWindowHarness.h"

#include "outside/OutsideContract.h"
#include "window/CoolBar.h"
#include "window/WindowGeometry.h"

#include <QApplication>
#include <QFontInfo>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>

using zask::test::TrialWindowHarness;
using State = TrialWindowHarness::State;

namespace {

// Checks how the trial window looks and where its parts lie: the start state, the toolbar, the
// stacking of the parts, the target's centring, scroll bars, colours, font and number format. Most
// tests show a window through the harness, bring it into a state, resize it and compare live
// geometry with sums written out in the test. One runs the same table of sizes through
// WindowGeometry without a window, so the rule and the widgets are held to the same layout.
// Whether the target is shown matters throughout, since scroll bars appear for a shown target
// alone.
constexpr int Circle = 249;

// Finds hidden bars too, since findChildren ignores visibility. Returns null if the window has no
// bar of that orientation; the callers use the result without a check, so both bars have to exist
// even while they are not needed.
QScrollBar *scrollBar(const TrialWindowHarness &harness, Qt::Orientation orientation)
{
    for (QScrollBar *bar : harness.window.findChildren<QScrollBar *>()) {
        if (bar->orientation() == orientation)
            return bar;
    }
    return nullptr;
}

// The thickness depends on the style in use, so it is asked for rather than written down.
int barExtent(const QWidget &window)
{
    return window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
}

} // namespace

class WindowLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsCentredOnTheScreenInTheStartState();
    void toolbarShowsPicturesOnlyWithTheirHints();
    void componentsSitWhereTheFormPutsThem();
    void outsidersFindTheBandAndTheExportButton();
    void targetIsCentredInTheClientAreaLessTheStatusBar_data();
    void targetIsCentredInTheClientAreaLessTheStatusBar();
    void clientAreaRuleGivesTheSameLayout_data();
    void clientAreaRuleGivesTheSameLayout();
    void scrollingReachesTheBottomButNotAboveTheTop();
    void hidingTheTargetTakesTheScrollBarsAway();
    void coloursFollowTheSchemeWhileRunning();
    void messageLineIsArialOrItsMetricTwin();
    void timeUsesTheSystemDecimalSeparator();
};

void WindowLayoutTest::startsCentredOnTheScreenInTheStartState()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    QCOMPARE(harness.window.windowTitle(), QStringLiteral("Orvelan"));
    QCOMPARE(harness.window.frameGeometry().size(), QSize(696, 480));
    // On a screen of 1920 by 1080 this gives (612, 300). On one 640 wide the half difference would
    // be -28, and the lower bound of 0 keeps the left edge on the screen.
    QCOMPARE(harness.window.frameGeometry().topLeft(),
             screen.topLeft() + QPoint(std::max(0, (screen.width() - 696) / 2),
                                       std::max(0, (screen.height() - 480) / 2)));
    QCOMPARE(harness.messageLine().text(), QStringLiteral("Press any key to start!"));
    QVERIFY(harness.messageLine().isVisible());
    QVERIFY(!harness.target().isShown());
    QCOMPARE(harness.timePanel(), QString());
    QCOMPARE(harness.messagePanel(), QString());
    // The delay begins with the first trigger, not with the window.
    QVERIFY(!harness.timer().isActive());
    // Showing the window must seed the random source once, no more.
    QCOMPARE(harness.random.seedings, 1);
    QCOMPARE(harness.state(), State::Ready);
}

void WindowLayoutTest::toolbarShowsPicturesOnlyWithTheirHints()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    const struct
    {
        const char *name;
        QString hint;
        QPoint position;
    } buttons[] = {{"tbExport", QStringLiteral("export results to MS-Excel"), {0, 2}},
                   {"tbClearResult", QStringLiteral("clear shooting results"), {23, 2}}};

    for (const auto &expected : buttons) {
        auto *button = harness.window.findChild<QToolButton *>(expected.name);
        QVERIFY2(button, expected.name);
        QCOMPARE(button->toolTip(), expected.hint);
        // Relative to the toolbar: the first button is 23 wide and the second starts at x = 23, so
        // they touch without a gap.
        QCOMPARE(button->geometry(), QRect(expected.position, QSize(23, 22)));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(!button->autoRaise());
        QVERIFY(!button->icon().isNull());
        // A button that took the focus would draw the keys away from the window, where they have
        // to trigger.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("ToolBar1"));
    }
}

void WindowLayoutTest::componentsSitWhereTheFormPutsThem()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    // The rectangles below hold for this client size alone. The resize may arrive with a delay, so
    // the next line waits for it.
    harness.window.resize(688, 453);
    QTRY_COMPARE(harness.window.clientSize(), QSize(688, 453));

    auto *band = &harness.child<zask::CoolBar>("CoolBar1");
    auto *toolbar = &harness.child<QWidget>("ToolBar1");
    QCOMPARE(band->geometry(), QRect(0, 0, 688, 29));
    QCOMPARE(toolbar->geometry(), QRect(9, 0, 671, 25));
    // The height comes from the font in use, which can differ between systems; the place below the
    // 29 pixel band is fixed.
    QCOMPARE(harness.messageLine().geometry(),
             QRect(0, 29, 688, harness.messageLine().fontMetrics().height()));
    QCOMPARE(harness.statusBar().geometry(), QRect(0, 434, 688, 19));
    QCOMPARE(harness.statusBar().panelRect(zask::StatusBar::MessagePanel).left(), 100);
    // x is (688 - 249) / 2 = 219 and y is (453 - 19 - 249) / 2 = 92, both rounded down; the status
    // bar's 19 pixels are taken off before centring.
    QCOMPARE(harness.target().geometry(), QRect(219, 92, Circle, Circle));

    // The target lies beneath the band, the message line and the status bar.
    const QObjectList &stack = harness.window.children();
    // Siblings are painted in the order of children(), so a lower index lies further beneath.
    const auto depth = [&](const char *name) {
        return stack.indexOf(&harness.child<QWidget>(name));
    };
    QVERIFY(depth("Shape1") < depth("LblTimeCount"));
    QVERIFY(depth("Shape1") < depth("CoolBar1"));
    QVERIFY(depth("Shape1") < depth("StatusBar1"));
}

// The benchmarks and scripts click the export button and find the band
// through outside/OutsideContract.h, never looking at the window's widgets.
void WindowLayoutTest::outsidersFindTheBandAndTheExportButton()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());

    // childAt takes window coordinates and gives the innermost visible widget, so a band or
    // toolbar lying over the button would show here. The cast gives both sides of the comparison
    // the same type.
    QCOMPARE(harness.window.childAt(zask::outside::ExportButtonX, zask::outside::ExportButtonY),
             static_cast<QWidget *>(&harness.child<QToolButton>("tbExport")));
    // QRect::bottom() is the last row inside, 28 for a band of 29 rows from 0, hence the 1.
    QCOMPARE(harness.child<zask::CoolBar>("CoolBar1").geometry().bottom() + 1,
             zask::outside::BandHeight);
    QCOMPARE(harness.messageLine().y(), zask::outside::BandHeight);
}

void WindowLayoutTest::targetIsCentredInTheClientAreaLessTheStatusBar_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("horizontalBar");
    QTest::addColumn<bool>("verticalBar");

    // With the target hidden, no size brings up a bar. With it shown, a bar is due once the client
    // area is lower than 268 (249 for the target and 19 for the status bar) or narrower than 249.
    QTest::newRow("design size") << QSize(688, 453) << false << false << false;
    QTest::newRow("design size, target shown") << QSize(688, 453) << true << false << false;
    QTest::newRow("low window, target hidden") << QSize(688, 200) << false << false << false;
    QTest::newRow("low window, target shown") << QSize(688, 200) << true << false << true;
    // Exactly 249 + 19, the last height that fits; one pixel less in the next row needs the
    // vertical bar.
    QTest::newRow("client height 268, target shown") << QSize(688, 268) << true << false << false;
    QTest::newRow("client height 267, target shown") << QSize(688, 267) << true << false << true;
    QTest::newRow("narrow window, target hidden") << QSize(200, 453) << false << false << false;
    // The horizontal bar takes height away, but far more than 268 remains, so it does not bring
    // the vertical one with it.
    QTest::newRow("narrow window, target shown") << QSize(200, 453) << true << true << false;
    QTest::newRow("client width 249, target shown") << QSize(249, 453) << true << false << false;
    QTest::newRow("client width 248, target shown") << QSize(248, 453) << true << true << false;
    QTest::newRow("small window, target shown") << QSize(200, 150) << true << true << true;
}

void WindowLayoutTest::targetIsCentredInTheClientAreaLessTheStatusBar()
{
    QFETCH(QSize, window);
    QFETCH(bool, shown);
    QFETCH(bool, horizontalBar);
    QFETCH(bool, verticalBar);

    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    // The state comes before the resize because it decides whether the target is shown, and with
    // it whether the new size needs bars.
    harness.enter(shown ? State::TargetUp : State::Ready);
    harness.window.resize(window);
    QTRY_COMPARE(harness.window.size(), window);

    const int extent = barExtent(harness.window);
    // A vertical bar costs width, a horizontal one height.
    const QSize client(window.width() - (verticalBar ? extent : 0),
                       window.height() - (horizontalBar ? extent : 0));
    QCOMPARE(harness.window.clientSize(), client);
    QCOMPARE(!scrollBar(harness, Qt::Horizontal)->isHidden(), horizontalBar);
    QCOMPARE(!scrollBar(harness, Qt::Vertical)->isHidden(), verticalBar);
    // The status bar ends where the client area does, so a horizontal bar lies below it.
    QCOMPARE(harness.statusBar().geometry().bottom(), client.height() - 1);
    // Halves truncate toward zero, also when they are negative.
    const QPoint centred((client.width() - Circle) / 2,
                         (client.height() - harness.statusBar().height() - Circle) / 2);
    QCOMPARE(harness.target().pos(), centred);
}

void WindowLayoutTest::clientAreaRuleGivesTheSameLayout_data()
{
    // One table for both tests, so a new size is checked on the window and on the bare rule alike.
    targetIsCentredInTheClientAreaLessTheStatusBar_data();
}

void WindowLayoutTest::clientAreaRuleGivesTheSameLayout()
{
    QFETCH(QSize, window);
    QFETCH(bool, shown);
    QFETCH(bool, horizontalBar);
    QFETCH(bool, verticalBar);
    // No style is involved here, so any thickness would do as long as the sums below use the same
    // one.
    constexpr int extent = 15;
    constexpr int statusBar = 19;

    const zask::WindowGeometry::ClientArea area =
        zask::WindowGeometry::clientArea(window, extent, statusBar, QSize(Circle, Circle), shown);

    QCOMPARE(area.horizontalBar, horizontalBar);
    QCOMPARE(area.verticalBar, verticalBar);
    const QSize client(window.width() - (verticalBar ? extent : 0),
                       window.height() - (horizontalBar ? extent : 0));
    QCOMPARE(area.size, client);
    const QPoint origin = zask::WindowGeometry::targetOrigin(client, statusBar, {Circle, Circle});
    // For the window of 200 by 150 with both bars, the client area is 185 by 135 and the origin
    // (-32, -66): -133 / 2 gives -66, not -67.
    QCOMPARE(origin,
             QPoint((client.width() - Circle) / 2, (client.height() - statusBar - Circle) / 2));
    // Reaches from the client area's corner to the target's right edge and to its bottom plus the
    // status bar. With the origin (-32, -66) that is 217 by 202; what lies left of or above the
    // corner is not counted and cannot be scrolled to. A hidden target leaves nothing to scroll.
    QCOMPARE(area.scrollable,
             shown ? QSize(origin.x() + Circle, origin.y() + Circle + statusBar) : QSize(0, 0));
}

void WindowLayoutTest::scrollingReachesTheBottomButNotAboveTheTop()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(State::TargetUp);
    harness.window.resize(688, 200);
    QTRY_COMPARE(harness.window.size(), QSize(688, 200));
    QScrollBar *vertical = scrollBar(harness, Qt::Vertical);
    QVERIFY(!vertical->isHidden());
    const int top = harness.target().y();
    // That is -34: 34 rows of the target already lie above the client area.
    QCOMPARE(top, (200 - 19 - Circle) / 2);

    // Nothing below 0, so the bar cannot bring those rows down into view.
    QCOMPARE(vertical->minimum(), 0);
    // The target's lower edge is at -34 + 249 = 215 and has to rise to 181, where the status bar
    // begins; its top then goes from -34 to -68.
    vertical->setValue(vertical->maximum());

    // At the far end the target's bottom meets the status bar; its top, above
    // the client area to begin with, only moves further out of reach.
    QCOMPARE(harness.target().geometry().bottom() + 1, harness.statusBar().y());
    QVERIFY(harness.target().y() < top);
}

void WindowLayoutTest::hidingTheTargetTakesTheScrollBarsAway()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.window.resize(200, 150);
    QTRY_COMPARE(harness.window.size(), QSize(200, 150));
    // In Result the target is still up, so at this size both bars are needed.
    harness.enter(State::Result);
    QVERIFY(!scrollBar(harness, Qt::Vertical)->isHidden());

    // Arms the next trial, which hides the target and with it the reason for the bars.
    QTest::keyClick(&harness.window, Qt::Key_Space);

    QCOMPARE(harness.state(), State::Waiting);
    QVERIFY(scrollBar(harness, Qt::Vertical)->isHidden());
    QVERIFY(scrollBar(harness, Qt::Horizontal)->isHidden());
    QCOMPARE(harness.window.clientSize(), QSize(200, 150));
    // Centred anew in the full area: -49 / 2 gives -24 and -118 / 2 gives -59.
    QCOMPARE(harness.target().pos(), QPoint((200 - Circle) / 2, (150 - 19 - Circle) / 2));
}

void WindowLayoutTest::coloursFollowTheSchemeWhileRunning()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    const QColor ground(0x80, 0x10, 0x20);
    const QColor text(0xf0, 0xe0, 0x40);
    const QColor face(0x30, 0x60, 0x30);
    QPalette scheme = QApplication::palette();
    scheme.setColor(QPalette::Highlight, ground);
    scheme.setColor(QPalette::HighlightedText, text);
    scheme.setColor(QPalette::Button, face);

    // Keeps a copy of the palette from before the change and puts it back even when a comparison
    // below ends the test early; otherwise later tests would run in these colours. It is destroyed
    // before the harness, so the window is still there when the events are processed.
    const auto restore = qScopeGuard([original = QApplication::palette()] {
        QApplication::setPalette(original);
        QCoreApplication::processEvents();
    });
    QApplication::setPalette(scheme);
    // Qt hands a new application palette on to the widgets asynchronously.
    QTRY_COMPARE(harness.window.palette().color(QPalette::Highlight), ground);
    const QImage picture = harness.window.grab().toImage();

    QCOMPARE(picture.pixelColor(20, harness.window.height() / 2), ground);
    // Within the message line, near its left edge: the line shows the window's ground and no
    // colour of its own.
    QCOMPARE(picture.pixelColor(2, harness.messageLine().y() + 2), ground);
    // Read from the palette by the role the line draws its text with, since pixels at the edges of
    // letters are blended.
    QCOMPARE(harness.messageLine().palette().color(harness.messageLine().foregroundRole()), text);
    // Row 20 at half the width lies on the toolbar, to the right of its buttons.
    QCOMPARE(picture.pixelColor(harness.window.width() / 2, 20), face);
}

void WindowLayoutTest::messageLineIsArialOrItsMetricTwin()
{
    TrialWindowHarness harness;
    // QFontInfo tells which font the system really chose, where QFont would just repeat what was
    // asked for.
    const QFontInfo font(harness.messageLine().font());
    QVERIFY2(font.family() == QStringLiteral("Arial") ||
                 font.family() == QStringLiteral("Liberation Sans"),
             qPrintable(font.family()));
    QCOMPARE(font.pixelSize(), 27);
    // The mask drops the vertical part of the alignment, which this test leaves open.
    QCOMPARE(harness.messageLine().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

void WindowLayoutTest::timeUsesTheSystemDecimalSeparator()
{
    TrialWindowHarness harness;
    QVERIFY(harness.showAndWait());
    harness.enter(State::Result);

    const QString point = QLocale::system().decimalPoint();
    // The harness enters Result with a reaction of 321 ms; where the system writes a decimal
    // comma, the panel has to read 0,321 sec.
    QCOMPARE(harness.timePanel(), QLatin1Char('0') + point + QStringLiteral("321 sec"));
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_windowlayout.moc"
