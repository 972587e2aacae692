// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MonitorRecorder.h"
#include "PrivateSoundServer.h"
#include "ProgramWindow.h"
#include "XTestKeyboard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using namespace zask::test;

// A false start in the real program, heard: the built zask on a private X
// server, a private D-Bus session and a private PulseAudio server with a null
// sink, the presses typed through XTest, and the sink's monitor recorded
// while they are made. Once with the desktop's sound theme, and once with no
// theme at all, in a fresh home with empty data folders and a server whose
// sample cache starts empty, where the program's own sound must be heard.
class FalseStartSoundTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void falseStartIsHeard_data();
    void falseStartIsHeard();
    void cleanup();

private:
    std::unique_ptr<XTestKeyboard> m_keyboard;
    QProcess m_program;
};

namespace {

constexpr std::int64_t Second = 1'000'000'000;

// The server knows a sound by its event's name once it has been played or
// loaded for playing.
const char *const ThemeAlert = "bell-window-system";
const char *const OwnAlert = "invalid.example.Zask-false-start";

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot make " + path.toStdString());
}

} // namespace

void FalseStartSoundTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "run me under tests/with-xvfb.sh");
    QVERIFY2(!qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty(),
             "run me in a private D-Bus session of my own (dbus-run-session)");
    try {
        m_keyboard = std::make_unique<XTestKeyboard>();
    } catch (const std::runtime_error &error) {
        QFAIL(error.what());
    }
}

void FalseStartSoundTest::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.terminate();
        if (!m_program.waitForFinished(5000)) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }
}

void FalseStartSoundTest::falseStartIsHeard_data()
{
    QTest::addColumn<bool>("withTheme");
    QTest::addColumn<QString>("cachedSound");
    QTest::addColumn<QString>("absentSound");
    QTest::newRow("theme") << true << QString::fromLatin1(ThemeAlert)
                           << QString::fromLatin1(OwnAlert);
    QTest::newRow("no_theme") << false << QString::fromLatin1(OwnAlert)
                              << QString::fromLatin1(ThemeAlert);
}

void FalseStartSoundTest::falseStartIsHeard()
{
    QFETCH(bool, withTheme);
    QFETCH(QString, cachedSound);
    QFETCH(QString, absentSound);
    const QString systemData = QStringLiteral("/usr/local/share:/usr/share");
    if (withTheme)
        QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/share/sounds/freedesktop/index.theme")),
                 "the freedesktop sound theme (sound-theme-freedesktop) is not installed");

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString home = work.filePath(QStringLiteral("home"));
    const QString emptyData = work.filePath(QStringLiteral("share"));
    std::unique_ptr<PrivateSoundServer> server;
    std::unique_ptr<MonitorRecorder> recorder;
    try {
        makeFolder(home);
        makeFolder(emptyData);
        server = std::make_unique<PrivateSoundServer>(
            work.filePath(QStringLiteral("sound")).toStdString());
        recorder = std::make_unique<MonitorRecorder>(*server);
    } catch (const std::runtime_error &error) {
        QFAIL(error.what());
    }
    QVERIFY2(recorder->waitUntilRecording(10 * Second), "the monitor's recording never started");

    // A fresh home, so no lookup cache of libcanberra's remembers a theme's
    // file; without the theme, data folders that hold nothing at all.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), withTheme ? systemData : emptyData);
    for (const std::string &variable : server->clientEnvironment()) {
        const QString pair = QString::fromStdString(variable);
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        environment.insert(pair.left(equals), pair.mid(equals + 1));
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(QStringLiteral(ZASK_EXECUTABLE), QStringList());
    QVERIFY2(m_program.waitForStarted(10000), qPrintable(m_program.errorString()));

    std::optional<ProgramWindow> window;
    const QDeadlineTimer shown(20000);
    while (!(window = ProgramWindow::find(pid_t(m_program.processId())))) {
        QVERIFY2(m_program.state() == QProcess::Running, "the program ended before its window");
        QVERIFY2(!shown.hasExpired(), "the program's window never came up");
        QTest::qWait(20);
    }
    // Keys go to the window under the pointer, as no window manager runs.
    m_keyboard->movePointerTo(window->x + window->width / 2, window->y + window->height / 2);

    QVERIFY(recorder->waitForQuiet(10 * Second));
    // The first press arms a trial; the second comes long before its
    // shortest delay of two seconds is over, and is a false start.
    m_keyboard->press(XK_space);
    m_keyboard->release(XK_space);
    const XTestKeyboard::Sent falseStart = m_keyboard->press(XK_space);
    m_keyboard->release(XK_space);

    QVERIFY2(recorder->waitForSound(falseStart.flushedNs, 10 * Second),
             "the false start was not heard: nothing but silence on the sink's monitor");
    std::vector<std::string> cached;
    try {
        cached = server->cachedSamples();
    } catch (const std::runtime_error &error) {
        QFAIL(error.what());
    }
    const auto holds = [&](const QString &name) {
        return std::find(cached.begin(), cached.end(), name.toStdString()) != cached.end();
    };
    QVERIFY2(holds(cachedSound),
             qPrintable(QStringLiteral("the server holds no %1").arg(cachedSound)));
    QVERIFY2(!holds(absentSound),
             qPrintable(QStringLiteral("the server holds %1").arg(absentSound)));
    QCOMPARE(m_program.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(FalseStartSoundTest)
#include "tst_falsestartsound.moc"
