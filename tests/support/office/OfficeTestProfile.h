// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <sys/types.h>

#include <vector>

namespace zask::test {

// A private home directory, and so a private LibreOffice profile, for the
// office processes a test starts. The test's process itself runs with this
// HOME while the profile lives; at the end every office process running with
// it is ended by its id, the pipes those offices left in /tmp are removed and
// the previous HOME is restored.
class OfficeTestProfile
{
public:
    OfficeTestProfile();
    ~OfficeTestProfile();

    OfficeTestProfile(const OfficeTestProfile &) = delete;
    OfficeTestProfile &operator=(const OfficeTestProfile &) = delete;

    bool isValid() const { return m_home.isValid(); }
    QString homePath() const { return m_home.path(); }

    // The processes other than this one that run with this profile's HOME.
    std::vector<pid_t> officeProcesses() const;

    // Ends them all (SIGKILL) and waits until they are gone; true if none is
    // left.
    bool endOfficeProcesses() const;

private:
    // The office's named pipes live in /tmp and outlast a killed office.
    static QStringList officePipes();
    void removeDeadPipes() const;

    QTemporaryDir m_home;
    QStringList m_pipesBefore;
    QByteArray m_previousHome;
    bool m_hadHome = false;
};

} // namespace zask::test
