// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OfficeTestProfile.h"

#include "office/session/OfficeConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>

namespace zask::test {

namespace {

// Whether the process still runs. A zombie has ended, but only once all its
// threads have: until the last one is gone it still holds its pipes and the
// office's profile.
bool isRunning(pid_t id)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    if (end < 0 || line.size() <= end + 2)
        return false;
    if (line.at(end + 2) != 'Z')
        return true;
    const QStringList threads =
        QDir(QStringLiteral("/proc/%1/task").arg(id)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return threads.size() > 1;
}

bool runsWithHome(pid_t id, const QByteArray &home)
{
    QFile environment(QStringLiteral("/proc/%1/environ").arg(id));
    if (!environment.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = "HOME=" + home;
    const QList<QByteArray> entries = environment.readAll().split('\0');
    return entries.contains(wanted);
}

} // namespace

OfficeTestProfile::OfficeTestProfile()
    : m_pipesBefore(officePipes()), m_previousHome(qgetenv("HOME")),
      m_hadHome(qEnvironmentVariableIsSet("HOME"))
{
    if (m_home.isValid())
        qputenv("HOME", QFile::encodeName(m_home.path()));
}

OfficeTestProfile::~OfficeTestProfile()
{
    if (endOfficeProcesses())
        removeDeadPipes();
    if (m_hadHome)
        qputenv("HOME", m_previousHome);
    else
        qunsetenv("HOME");
}

std::vector<pid_t> OfficeTestProfile::officeProcesses() const
{
    std::vector<pid_t> found;
    if (!m_home.isValid())
        return found;
    const QByteArray home = QFile::encodeName(m_home.path());
    const pid_t self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const pid_t id = entry.toInt(&isNumber);
        if (isNumber && id != self && isRunning(id) && runsWithHome(id, home))
            found.push_back(id);
    }
    return found;
}

QStringList OfficeTestProfile::officePipes()
{
    // Every pipe of the user's offices: the path of a pipe with an empty name
    // is the path all of them begin with.
    const QFileInfo prefix(QString::fromStdString(zask::OfficeConnection::pipePath({})));
    return prefix.dir().entryList({prefix.fileName() + '*'}, QDir::System | QDir::Files);
}

void OfficeTestProfile::removeDeadPipes() const
{
    for (const QString &name : officePipes()) {
        if (m_pipesBefore.contains(name))
            continue;
        // Only a pipe nobody listens on any more; another test's live office
        // may have made one meanwhile.
        const QByteArray path = QFile::encodeName(QStringLiteral("/tmp/") + name);
        sockaddr_un address{};
        if (std::size_t(path.size()) >= sizeof address.sun_path)
            continue;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0)
            continue;
        const bool refused =
            ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 &&
            errno == ECONNREFUSED;
        ::close(probe);
        if (refused)
            ::unlink(path.constData());
    }
}

bool OfficeTestProfile::endOfficeProcesses() const
{
    using namespace std::chrono;
    for (int round = 0; round < 3; ++round) {
        const std::vector<pid_t> processes = officeProcesses();
        if (processes.empty())
            return true;
        for (pid_t id : processes)
            ::kill(id, SIGKILL);
        const auto deadline = steady_clock::now() + seconds(10);
        for (pid_t id : processes) {
            while (isRunning(id) && steady_clock::now() < deadline)
                QThread::msleep(20);
        }
    }
    return officeProcesses().empty();
}

} // namespace zask::test
