// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reaching LibreOffice: a missing program, an office that ends or never
// answers while starting, and how the office is started.

#include "DispatchCall.h"
#include "OfficeTestProfile.h"

#include "automation/AutomationThread.h"
#include "office/server/CalcApplicationObject.h"
#include "office/session/OfficeConnection.h"
#include "office/session/OfficeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace zask::automation;
using namespace zask::test;

namespace {

constexpr WORD getter = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

// A stand-in for the office's launcher: it notes its arguments and its id,
// then does what it is told.
QString writeFakeOffice(const QTemporaryDir &directory, const QByteArray &then)
{
    const QString path = directory.filePath(QStringLiteral("soffice"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // The order matters. The arguments are written first, and the id goes to a temporary name and
    // is then renamed, so a reader that finds the id file finds a whole number in it and the
    // arguments complete. An exec in the last part keeps the process id, so the noted id is then
    // that of the new program.
    script.write("#!/bin/sh\n"
                 "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\n"
                 "echo $$ > \"$(dirname \"$0\")/pid.new\"\n"
                 "mv \"$(dirname \"$0\")/pid.new\" \"$(dirname \"$0\")/pid\"\n" +
                 then + "\n");
    // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The process id in the pipe name keeps test programs running at the same time off each other's
// pipe.
zask::OfficeStartOptions fakeOptions(const QString &program, std::chrono::milliseconds timeout)
{
    return {QFile::encodeName(program).toStdString(),
            "zask-test-fake-" + std::to_string(::getpid()), timeout};
}

// Gives an empty string when the opening succeeds. Only OfficeError is caught; any other exception
// goes on to the caller.
QString openingError(const zask::OfficeStartOptions &options)
{
    try {
        zask::OfficeConnection::open(options);
    } catch (const zask::OfficeError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

pid_t fakeOfficeId(const QTemporaryDir &directory)
{
    QFile file(directory.filePath(QStringLiteral("pid")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

// Ends the stand-in when the test ends, passed or failed.
class FakeOfficeEnder
{
public:
    // Keeps only a reference, so it must be declared after the directory: it is then destroyed
    // first, while the id file still exists.
    explicit FakeOfficeEnder(const QTemporaryDir &directory) : m_directory(directory) {}
    ~FakeOfficeEnder()
    {
        // The id is read only now because the file appears some time after the start. The check
        // for a positive id is essential: kill with 0 would hit the test's own process group.
        if (const pid_t office = fakeOfficeId(m_directory); office > 0)
            ::kill(office, SIGKILL);
    }
    FakeOfficeEnder(const FakeOfficeEnder &) = delete;
    FakeOfficeEnder &operator=(const FakeOfficeEnder &) = delete;

private:
    const QTemporaryDir &m_directory;
};

} // namespace

class OfficeStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void missingOfficeIsReportedAndTheNextExportWorks();
    void programThatIsNoProgramIsReported();
    void officeEndingWhileStartingIsReported();
    void officeNotAnsweringInTimeIsReported();
    void officeIsStartedDetachedOnThePrivatePipe();
    void pipeOfAnotherUserIsNotUsed();
    void writeToAVanishedOfficeDoesNotEndTheProgram();
};

void OfficeStartTest::initTestCase()
{
    // The program leaves SIGPIPE as it is by default, and the Calc server
    // ignores it then; QtTest's crash handler would take it for a crash.
    std::signal(SIGPIPE, SIG_DFL);
}

void OfficeStartTest::missingOfficeIsReportedAndTheNextExportWorks()
{
    OfficeTestProfile profile;
    QVERIFY(profile.isValid());
    zask::AutomationThread automation;
    {
        // The standard options with nothing but the program replaced, so the missing file is the
        // only cause of the error.
        zask::OfficeStartOptions options = zask::OfficeStartOptions::standard();
        options.program = "/nonexistent/libreoffice/program/soffice";
        DispatchReference application(new zask::CalcApplicationObject(options));
        const DispatchOutcome outcome = putMember(application.get(), u"Visible", true);
        QCOMPARE(outcome.status, DISP_E_EXCEPTION);
        QCOMPARE(outcome.description,
                 QStringLiteral("LibreOffice is not installed: there is no program "
                                "/nonexistent/libreoffice/program/soffice"));
    }
    {
        // A new application object in the same process and on the same automation thread: the
        // earlier failure must not stick.
        DispatchReference application(
            new zask::CalcApplicationObject(zask::OfficeStartOptions::standard()));
        const DispatchOutcome visible = putMember(application.get(), u"Visible", true);
        QVERIFY2(visible.status == S_OK, qPrintable(visible.description));
        DispatchReference workbooks = callMember(application.get(), u"Workbooks", getter).object;
        QVERIFY(workbooks);
        // The whole outcome is kept, not just its object, so that a failure can show its
        // description.
        DispatchOutcome added = callMember(workbooks.get(), u"Add", getter);
        QVERIFY2(added.object, qPrintable(added.description));
        DispatchReference workbook = std::move(added.object);
        DispatchReference sheet = callMember(workbook.get(), u"ActiveSheet", getter).object;
        QVERIFY(sheet);
        DispatchReference cell =
            callMember(sheet.get(), u"Cells", DISPATCH_PROPERTYGET, {1, 1}).object;
        QVERIFY(cell);
        QCOMPARE(putMember(cell.get(), u"Value", std::u16string(u"Orvelan")).status, S_OK);
    }
    // The block above has released its references by now, so none outlives the office.
    QVERIFY(profile.endOfficeProcesses());
}

void OfficeStartTest::programThatIsNoProgramIsReported()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("soffice"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The file exists but has no execute bit, which stops even root from running it. That
    // separates this case from a missing program.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));

    const QString error = openingError(fakeOptions(path, 60s));
    // Only the beginning is compared; the reason after the colon is left open.
    QVERIFY2(error.startsWith("LibreOffice cannot be started from " + path + ": "),
             qPrintable(error));
}

void OfficeStartTest::officeEndingWhileStartingIsReported()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString program = writeFakeOffice(directory, "exit 3");

    // Well within the time limit: the ending itself is what is reported.
    QCOMPARE(openingError(fakeOptions(program, 60s)),
             QStringLiteral("LibreOffice ended while starting (exit status 3)"));
}

void OfficeStartTest::officeNotAnsweringInTimeIsReported()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString program = writeFakeOffice(directory, "exec sleep 60");
    const FakeOfficeEnder ender(directory);

    // With a limit of 0 seconds the wait is over at once, so the test need not sit through a real
    // timeout.
    QCOMPARE(openingError(fakeOptions(program, 0s)),
             QStringLiteral("LibreOffice did not answer within 0 seconds of being started"));
    // The script may not have written its id when the opening gives up. Without this wait the
    // guard could read 0 and leave the sleep running.
    QTRY_VERIFY(fakeOfficeId(directory) > 0);
}

void OfficeStartTest::officeIsStartedDetachedOnThePrivatePipe()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString program = writeFakeOffice(directory, "exec sleep 60");
    const FakeOfficeEnder ender(directory);
    // A descriptor that would leak into a child that closes nothing.
    const int leakable = ::open("/dev/zero", O_RDONLY);
    QVERIFY(leakable >= 0);

    const zask::OfficeStartOptions options = fakeOptions(program, 0s);
    // The error is expected and ignored; what counts here is the process left behind.
    openingError(options);
    ::close(leakable);
    QTRY_VERIFY(fakeOfficeId(directory) > 0);
    const pid_t office = fakeOfficeId(directory);
    // The shell has gone on to exec sleep.
    QTRY_COMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(office)),
                 QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath());

    QFile argumentsFile(directory.filePath(QStringLiteral("arguments")));
    QVERIFY(argumentsFile.open(QIODevice::ReadOnly));
    // The script prints one argument to a line, so splitting at line ends restores the list.
    const QStringList arguments =
        QString::fromUtf8(argumentsFile.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(
        arguments,
        (QStringList{QString::fromStdString("--accept=pipe,name=" + options.pipeName + ";urp;"),
                     "--norestore", "--nologo", "--nodefault"}));

    QFile stat(QStringLiteral("/proc/%1/stat").arg(office));
    QVERIFY(stat.open(QIODevice::ReadOnly));
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may itself contain spaces or a parenthesis, so
    // the split starts after the last one. From "42 (sleep) S 1 42 42" this leaves "S 1 42 42",
    // where index 3 is the session.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Fields after the name: state, parent, process group, session.
    QCOMPARE(fields.at(3).toInt(), int(office));
    QVERIFY(fields.at(3).toInt() != int(::getsid(0)));

    // QDir::System is needed because the entries lead to a device, which QDir::Files alone would
    // leave out.
    const auto descriptorsOfOffice = [office] {
        return QDir(QStringLiteral("/proc/%1/fd").arg(office))
            .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::Dirs);
    };
    // The kernel switches exe before it closes the shell's close-on-exec descriptors.
    QTRY_COMPARE(descriptorsOfOffice(), (QStringList{"0", "1", "2"}));
    const QStringList descriptors = descriptorsOfOffice();
    QCOMPARE(descriptors, (QStringList{"0", "1", "2"}));
    for (const QString &descriptor : descriptors)
        QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(office).arg(descriptor)),
                 QStringLiteral("/dev/null"));
    QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(office)), QStringLiteral("/"));
}

void OfficeStartTest::pipeOfAnotherUserIsNotUsed()
{
    if (::geteuid() != 0)
        QSKIP("only root can make a pipe that belongs to another user");
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // If this were started after all, it would leave its id file, which the last check looks for.
    const QString program = writeFakeOffice(directory, "exit 0");
    const zask::OfficeStartOptions options = fakeOptions(program, 60s);
    // Asks the connection code for the path, so the socket lies exactly where open will look.
    const std::string path = zask::OfficeConnection::pipePath(options.pipeName);

    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(listener >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ::unlink(path.c_str());
    // bind fails where the path already exists, so a leftover from an earlier run is unlinked
    // first.
    QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // Listening makes a connection possible, so only the owner can be the reason for refusing the
    // pipe.
    QCOMPARE(::listen(listener, 4), 0);
    // The result is checked only after the socket is closed and its path removed, since a failing
    // check returns at once and would leave both behind.
    const int owned = ::chown(path.c_str(), 65534, 65534);

    const QString error = openingError(options);
    ::close(listener);
    ::unlink(path.c_str());
    QCOMPARE(owned, 0);
    QCOMPARE(error,
             QString::fromStdString("The pipe " + path +
                                    " does not belong to you, so the export does not use it"));
    // Refused before anything was started.
    QCOMPARE(fakeOfficeId(directory), pid_t(0));
}

// Calls tryConnect itself, so it also holds when run alone, without the other tests having set up
// the runtime.
void OfficeStartTest::writeToAVanishedOfficeDoesNotEndTheProgram()
{
    // Any attempt to reach an office sets up the UNO runtime, and with it the
    // program's answer to writes into a pipe whose reader is gone.
    zask::OfficeConnection::tryConnect("zask-test-nobody-" + std::to_string(::getpid()));

    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    ::close(ends[0]);
    const char byte = 0;
    // Without the server's answer this ends the test by SIGPIPE, as a write
    // to an office that died mid-export would end the program.
    const ssize_t written = ::write(ends[1], &byte, 1);
    // Saved before the close, which may overwrite errno.
    const int error = errno;
    ::close(ends[1]);
    QCOMPARE(written, ssize_t(-1));
    QCOMPARE(error, EPIPE);
}

QTEST_GUILESS_MAIN(OfficeStartTest)
#include "tst_officestart.moc"
