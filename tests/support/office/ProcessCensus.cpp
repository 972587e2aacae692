// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProcessCensus.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <unistd.h>

namespace zask::test {

namespace {

// Takes stock of the running process from /proc: its threads, open descriptors and unreaped
// children. The thread and descriptor counts go through entryCount, and settledCounts polls both
// until they hold still. The figures are snapshots, since threads and processes can come and go
// during a read.
int entryCount(const QString &path)
{
    // Descriptors appear as links, and those of sockets and pipes lead to no real path;
    // QDir::System keeps them in the count.
    return int(QDir(path).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

} // namespace

int ProcessCensus::threadCount()
{
    return entryCount(QStringLiteral("/proc/self/task"));
}

int ProcessCensus::descriptorCount()
{
    // Less the one QDir holds open while it reads the folder.
    return entryCount(QStringLiteral("/proc/self/fd")) - 1;
}

QStringList ProcessCensus::threadNames()
{
    QStringList names;
    const QStringList threads =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(thread));
        // A thread may end after the listing; its name is then left out.
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll().trimmed()));
    }
    return names;
}

std::vector<pid_t> ProcessCensus::zombieChildren()
{
    std::vector<pid_t> found;
    const pid_t self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const pid_t id = entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command may itself contain spaces or parentheses, so the last one counts: "42 (a) b)
        // Z 7" yields the fields Z and 7.
        const int end = line.lastIndexOf(')');
        if (end < 0)
            continue;
        // After the command's closing parenthesis: state, then parent.
        const QList<QByteArray> fields = line.mid(end + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].toInt() == self)
            found.push_back(id);
    }
    return found;
}

std::pair<int, int> ProcessCensus::settledCounts(std::chrono::milliseconds steady,
                                                 std::chrono::milliseconds longest)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + longest;
    std::pair<int, int> last{threadCount(), descriptorCount()};
    auto since = steady_clock::now();
    // Each change restarts the steady period: with 200 ms wanted, a change seen at 150 ms moves
    // the return to about 350 ms. Once longest has passed, the latest counts are returned even if
    // still changing.
    while (steady_clock::now() - since < steady && steady_clock::now() < deadline) {
        QThread::msleep(50);
        const std::pair<int, int> now{threadCount(), descriptorCount()};
        if (now != last)
            since = steady_clock::now();
        last = now;
    }
    return last;
}

} // namespace zask::test
