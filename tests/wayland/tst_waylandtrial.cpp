// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimingAccount.h"
#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"

#include "outside/OutsideContract.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <X11/keysym.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace zask::test;
namespace outside = zask::outside;

// The real program, as a native client of a compositor nested in a private
// Xvfb (tests/wayland/with-compositor.sh: weston, mutter, KWin or sway; the
// one in ZASK_COMPOSITOR): one whole trial
// pressed through XTest into the compositor's window and watched in the X
// server's screen file, and the program's own account of its time stamps.
class WaylandTrialTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void oneTrial();

private:
    // The next frame that differs from `from` and then stays the same for
    // `still`; nothing when no such frame comes before the deadline.
    std::optional<QImage> nextStillFrame(const QImage &from, int stillMs, int timeoutMs) const;
    // The screen once it has stayed the same for `still`.
    std::optional<QImage> stillFrame(int stillMs, int timeoutMs) const;
    // The first frame that `holds`; nothing when none does before the deadline.
    std::optional<QImage> frameWhere(const std::function<bool(const QImage &)> &holds,
                                     int timeoutMs) const;
    void saveFrame(const QImage &frame, const char *name) const;

    std::unique_ptr<XvfbFramebuffer> m_screen;
    std::unique_ptr<XTestKeyboard> m_input;
    QProcess m_program;
    // What the program wrote on its error output so far.
    QString m_account;
};

namespace {

constexpr QRgb Yellow = 0xffffff00;

// What the X server holds at this instant.
QImage snapshot(const XvfbFramebuffer &screen)
{
    QImage image(screen.width(), screen.height(), QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < screen.width(); ++x)
            line[x] = 0xff000000u | screen.pixel(x, y);
    }
    return image;
}

// The box around the long runs of yellow pixels in the frame's rows: the
// circle, but not the small yellow of the window's icon in its title bar.
// Empty when there are none.
QRect yellowArea(const QImage &frame)
{
    constexpr int LongRun = 20;
    QRect area;
    for (int y = 0; y < frame.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < frame.width();) {
            if (line[x] != Yellow) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < frame.width() && line[x] == Yellow)
                ++x;
            if (x - start >= LongRun)
                area |= QRect(start, y, x - start, 1);
        }
    }
    return area;
}

// Whether the frame shows a large plain area in a colour other than that of
// the screen's corner: the ground of the program's window, which neither
// weston's patterned background nor a screen not yet drawn has.
bool showsWindowGround(const QImage &frame)
{
    constexpr int LongRun = 400;
    constexpr int ManyRows = 200;
    const QRgb corner = frame.pixel(0, 0);
    int rows = 0;
    for (int y = 0; y < frame.height() && rows < ManyRows; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        int run = 1;
        for (int x = 1; x < frame.width(); ++x) {
            run = line[x] == line[x - 1] ? run + 1 : 1;
            if (run >= LongRun && line[x] != corner) {
                ++rows;
                break;
            }
        }
    }
    return rows >= ManyRows;
}

// How many pixels of `area` differ from `ground`.
int pixelsOtherThan(const QImage &frame, const QRect &area, QRgb ground)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += frame.pixel(x, y) != ground;
    return count;
}

// What the program must make of each compositor, nested: the clock its
// presses are stamped on, and whether its report of the target's frame is
// taken. KWin's holds; weston's and sway's have no flags, mutter's hardware
// completion alone.
struct CompositorReading
{
    const char *compositor;
    const char *pressClock;
    bool targetReportTaken;
};

constexpr CompositorReading Readings[] = {
    {"weston", "realtime", false},
    {"mutter", "monotonic", false},
    {"kwin", "monotonic", true},
    {"sway", "monotonic", false},
};

// Whether the compositor announces the presentation protocol, asked on a
// connection of this process's own.
std::optional<bool> offersPresentation()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return std::nullopt;
    bool offered = false;
    static const wl_registry_listener listener = {
        [](void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
            if (std::strcmp(interface, "wp_presentation") == 0)
                *static_cast<bool *>(data) = true;
        },
        [](void *, wl_registry *, uint32_t) {
        }};
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered ? std::optional<bool>(offered) : std::nullopt;
}

// The account's lines of one format (an outside::…Line), each as the values
// its conversions printed.
QList<QStringList> linesOf(const QString &account, const char *format)
{
    TimingAccount reader;
    reader.addText(account.toStdString());
    QList<QStringList> found;
    for (const std::vector<std::string> &values : reader.linesOf(format)) {
        QStringList line;
        for (const std::string &value : values)
            line << QString::fromStdString(value);
        found << line;
    }
    return found;
}

} // namespace

void WaylandTrialTest::initTestCase()
{
    const QString screenFile = qEnvironmentVariable("ZASK_SCREEN_FILE");
    QVERIFY2(!screenFile.isEmpty(), "run me through tests/wayland/with-compositor.sh");
    QVERIFY2(!qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty(), "no WAYLAND_DISPLAY");
    try {
        m_screen = std::make_unique<XvfbFramebuffer>(screenFile.toLocal8Bit().toStdString());
        m_input = std::make_unique<XTestKeyboard>();
    } catch (const std::runtime_error &error) {
        QFAIL(error.what());
    }
}

void WaylandTrialTest::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        if (QTest::currentTestFailed()) {
            saveFrame(snapshot(*m_screen), "at-failure");
            m_account += QString::fromLocal8Bit(m_program.readAllStandardError());
            qInfo("the program's account:\n%s", qPrintable(m_account));
        }
        m_program.kill();
        m_program.waitForFinished(5000);
    }
}

std::optional<QImage> WaylandTrialTest::nextStillFrame(const QImage &from, int stillMs,
                                                       int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QImage frame = snapshot(*m_screen);
    while (frame == from) {
        if (deadline.hasExpired())
            return std::nullopt;
        QTest::qWait(20);
        frame = snapshot(*m_screen);
    }
    QDeadlineTimer stillUntil(stillMs);
    while (!stillUntil.hasExpired()) {
        if (deadline.hasExpired())
            return std::nullopt;
        QTest::qWait(20);
        QImage next = snapshot(*m_screen);
        if (next != frame) {
            frame = std::move(next);
            stillUntil.setRemainingTime(stillMs);
        }
    }
    return frame;
}

std::optional<QImage> WaylandTrialTest::stillFrame(int stillMs, int timeoutMs) const
{
    return nextStillFrame(QImage(), stillMs, timeoutMs);
}

std::optional<QImage> WaylandTrialTest::frameWhere(const std::function<bool(const QImage &)> &holds,
                                                   int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QImage frame = snapshot(*m_screen);
    while (!holds(frame)) {
        if (deadline.hasExpired())
            return std::nullopt;
        QTest::qWait(20);
        frame = snapshot(*m_screen);
    }
    return frame;
}

void WaylandTrialTest::saveFrame(const QImage &frame, const char *name) const
{
    const QString path =
        QDir::current().absoluteFilePath(QStringLiteral("wayland-%1.png").arg(QLatin1String(name)));
    frame.save(path);
    qInfo("%s: %s", name, qPrintable(path));
}

void WaylandTrialTest::oneTrial()
{
    const QString compositor = qEnvironmentVariable("ZASK_COMPOSITOR");
    const auto reading =
        std::find_if(std::begin(Readings), std::end(Readings), [&](const CompositorReading &r) {
            return compositor == QLatin1String(r.compositor);
        });
    QVERIFY2(reading != std::end(Readings),
             qPrintable(QStringLiteral("no reading of compositor '%1'").arg(compositor)));
    qInfo("compositor: %s %s", qPrintable(compositor),
          qPrintable(qEnvironmentVariable("ZASK_COMPOSITOR_VERSION")));

    const QImage screen = snapshot(*m_screen);
    // Keys go where the pointer is, as the X server has no focus of its own
    // here: into the compositor's window, which fills the screen.
    m_input->movePointerTo(screen.width() / 2, screen.height() - 2);

    // Wayland only: with no X display to fall back on, the program either
    // runs on the compositor or not at all. It tells where its time stamps
    // come from on its error output.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QLatin1String(outside::TimingRule));
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_program.start(QStringLiteral(ZASK_EXECUTABLE), QStringList());
    QVERIFY2(m_program.waitForStarted(10000), qPrintable(m_program.errorString()));

    // A still screen that shows the window; the compositor's own first
    // frames may come and go before it.
    std::optional<QImage> ready;
    const QDeadlineTimer shown(30000);
    do {
        ready = stillFrame(500, 10000);
    } while (!(ready && showsWindowGround(*ready)) && !shown.hasExpired());
    if (!ready || !showsWindowGround(*ready))
        saveFrame(ready ? *ready : snapshot(*m_screen), "not-ready");
    QVERIFY2(ready && showsWindowGround(*ready), "the window did not come up");
    saveFrame(*ready, "ready");
    QVERIFY(yellowArea(*ready).isEmpty());

    m_input->press(XK_space);
    m_input->release(XK_space);
    const std::optional<QImage> armed = nextStillFrame(*ready, 200, 3000);
    QVERIFY2(armed, "the key press did not reach the program");
    QVERIFY(yellowArea(*armed).isEmpty());

    // The delay is at most 4.990 s.
    QVERIFY2(frameWhere([](const QImage &frame) { return !yellowArea(frame).isEmpty(); }, 8000),
             "the circle did not come up");
    const std::optional<QImage> settled = stillFrame(200, 3000);
    QVERIFY2(settled, "the screen did not settle with the circle up");
    QImage targetUp = *settled;
    saveFrame(targetUp, "target-up");
    const QRect circle = yellowArea(targetUp);
    // A disc of 249 pixels with a one-pixel outline: yellow inside, yellow
    // at its centre, and the window's ground in the corners of its box.
    QVERIFY2(
        qAbs(circle.width() - 247) <= 2 && qAbs(circle.height() - 247) <= 2,
        qPrintable(QStringLiteral("yellow area %1 x %2").arg(circle.width()).arg(circle.height())));
    QCOMPARE(targetUp.pixel(circle.center()), Yellow);
    QVERIFY(targetUp.pixel(circle.topLeft() + QPoint(10, 10)) != Yellow);

    // The message line's strip, above the circle and across its width: hidden
    // while the circle is up, showing "shooter set.. !" before and the time
    // after the reaction.
    const QRect strip =
        QRect(circle.left(), circle.top() - 56, circle.width(), 48) & targetUp.rect();
    const QRgb ground = targetUp.pixel(strip.topLeft());
    // Mutter may present the commit that hides the line some frames after
    // the target's own, and the screen stands still in between.
    const std::optional<QImage> lineHidden = frameWhere(
        [&](const QImage &frame) { return pixelsOtherThan(frame, strip, ground) == 0; }, 3000);
    QVERIFY2(lineHidden, "the message line stayed with the circle up");
    targetUp = *lineHidden;
    QVERIFY(pixelsOtherThan(*armed, strip, ground) > 0);

    // Weston's X11 backend moves its pointer by the X pointer's motion from
    // wherever it has it, and once drew it at the screen's top edge with the
    // X pointer on the circle (1 run in 6 under load). Pushed into two
    // opposite corners, it stands where the X pointer does. Both compositors
    // draw the pointer into their output: the click comes once it is drawn
    // on the circle.
    m_input->movePointerTo(0, 0);
    m_input->movePointerTo(targetUp.width() - 1, targetUp.height() - 1);
    m_input->movePointerTo(circle.center().x(), circle.center().y());
    const QRect underPointer(circle.center(), QSize(8, 12));
    const std::optional<QImage> aimed = frameWhere(
        [&](const QImage &frame) { return pixelsOtherThan(frame, underPointer, Yellow) > 0; },
        3000);
    QVERIFY2(aimed, "the compositor's pointer did not come onto the circle");
    targetUp = *aimed;
    m_input->clickButton(1);
    const std::optional<QImage> result = nextStillFrame(targetUp, 300, 3000);
    QVERIFY2(result, "the click on the circle changed nothing");
    saveFrame(*result, "result");
    const int textPixels = pixelsOtherThan(*result, strip, ground);
    qInfo("text pixels in the message line: %d shooter set, %d result",
          pixelsOtherThan(*armed, strip, ground), textPixels);
    QVERIFY2(textPixels >= 30, "no result text in the message line");
    QVERIFY(result->copy(strip) != armed->copy(strip));
    // After the result the circle stays up.
    QCOMPARE(yellowArea(*result), circle);

    // KWin's report is taken where it came within milliseconds of its time;
    // on a loaded machine many come later and are refused for that (4 of 5
    // with both of two cores kept busy), so there are more trials, by key,
    // until one is taken.
    const auto readAccount = [this] {
        m_account += QString::fromLocal8Bit(m_program.readAllStandardError());
        return m_account;
    };
    // KWin 5 has no presentation protocol: then the start tick read before
    // drawing stands, and no report is asked for.
    const std::optional<bool> offered = offersPresentation();
    QVERIFY2(offered, "the compositor did not answer");
    const bool takenExpected = *offered && reading->targetReportTaken;
    const QDeadlineTimer moreTrials(60000);
    for (int trial = 2; takenExpected && !moreTrials.hasExpired() &&
                        linesOf(readAccount(), outside::TargetPresentationTakenLine).isEmpty();
         ++trial) {
        m_input->press(XK_space);
        m_input->release(XK_space);
        QVERIFY2(frameWhere([](const QImage &frame) { return yellowArea(frame).isEmpty(); }, 3000),
                 "the key press did not arm another trial");
        QVERIFY2(frameWhere([](const QImage &frame) { return !yellowArea(frame).isEmpty(); }, 8000),
                 "the circle did not come up again");
        m_input->press(XK_space);
        m_input->release(XK_space);
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(readAccount(), outside::ReactionTicksLine).size(), trial,
                                  3000);
    }

    m_input->press(XK_Escape);
    m_input->release(XK_Escape);
    QVERIFY2(m_program.waitForFinished(10000), "Escape did not end the program");
    const QString account = readAccount();
    qInfo("the program's account:\n%s", qPrintable(account));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);

    QVERIFY(linesOf(account, outside::PressClockLine)
                .contains(QStringList{QLatin1String(reading->pressClock)}));
    // Flags, the reason, then the report's own tick and how long after it came.
    const QList<QStringList> refused = linesOf(account, outside::TargetPresentationRefusedLine);
    const QList<QStringList> taken = linesOf(account, outside::TargetPresentationTakenLine);
    if (!*offered) {
        QVERIFY(!linesOf(account, outside::PresentationNotOfferedLine).isEmpty());
        QVERIFY(linesOf(account, outside::TargetFeedbackRequestedLine).isEmpty());
        QVERIFY(refused.isEmpty());
        QVERIFY(taken.isEmpty());
        return;
    }
    QVERIFY(!linesOf(account, outside::TargetFeedbackRequestedLine).isEmpty());
    const auto flagsAll = [](const QStringList &values) {
        return values.value(0) == QLatin1String("7");
    };
    if (takenExpected) {
        // Some KWin sessions discard every target's commit for Qt's next
        // one, whose flip then often falls a refresh after the drawing: no
        // report can be taken for the target there, and the tick read before
        // drawing stands. Otherwise one is taken.
        const qsizetype asked = linesOf(account, outside::TargetFeedbackRequestedLine).size();
        const qsizetype discarded =
            account.count(QLatin1String("presentation of the target: discarded"));
        if (taken.isEmpty() && discarded == asked)
            qInfo("all %lld targets discarded, no report taken", static_cast<long long>(asked));
        else
            QVERIFY(std::any_of(taken.begin(), taken.end(), flagsAll));
        // Refused only where it came late, where it fell off the refresh grid
        // (now and then by a few milliseconds), or where it stood in for a
        // discarded target a refresh too late.
        const QRegularExpression reason(
            QStringLiteral("reported [0-9.]+ ms after its time$|ms off the earlier frame's "
                           "refresh$|^the commit after the discarded target, not on the first "
                           "refresh after the drawing$"));
        for (const QStringList &values : refused)
            QVERIFY2(values.value(1).contains(reason), qPrintable(values.value(1)));
    } else {
        // Mutter nested discards the target's commit now and then; the next
        // commit's report, standing in, is refused as the target's own is.
        QVERIFY(std::any_of(refused.begin(), refused.end(),
                            [](const QStringList &values) {
                                return values.value(1) ==
                                       QLatin1String("not vouched for by the hardware");
                            }) ||
                !linesOf(account, outside::StandInRefusedLine).isEmpty());
        QVERIFY(std::none_of(refused.begin(), refused.end(), flagsAll));
        QVERIFY(taken.isEmpty());
    }
}

QTEST_GUILESS_MAIN(WaylandTrialTest)
#include "tst_waylandtrial.moc"
