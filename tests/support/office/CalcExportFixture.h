// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "OfficeTestProfile.h"

#include "automation/AutomationThread.h"
#include "engine/ReactionResult.h"

#include <memory>

namespace zask::test {

// What the export tests against the real office stand on: a private office
// profile, the build tree's class registry (where "Excel.Application" is the
// Calc server) and an automation thread, as the program has it. Its steps
// fail the running test with QtTest's macros.
class CalcExportFixture
{
public:
    // Makes the profile and points the class registry at the build tree's.
    void setUp();
    void startAutomation();
    void stopAutomation();
    // Stops the automation thread, ends every office process (stopped or
    // not, SIGKILL ends it) and drops the profile.
    void tearDown();

    // One export, as the program makes it; an error fails the test.
    static void exportSucceeds(const zask::ResultList &results);

    OfficeTestProfile &profile() const { return *m_profile; }

private:
    std::unique_ptr<OfficeTestProfile> m_profile;
    std::unique_ptr<zask::AutomationThread> m_automation;
};

} // namespace zask::test
