// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcExportFixture.h"

#include "automation/ClassRegistry.h"
#include "export/ResultExport.h"

#include <QTest>

#include <exception>

namespace zask::test {

// Sets up and takes down what an export test stands on: setUp puts the profile and class registry
// in place before startAutomation makes the thread, and tearDown undoes this in reverse.
void CalcExportFixture::setUp()
{
    m_profile = std::make_unique<OfficeTestProfile>();
    QVERIFY(m_profile->isValid());
    zask::automation::ClassRegistry::useDirectoryForTests(ZASK_TEST_AUTOMATION_REGISTRY);
}

void CalcExportFixture::startAutomation()
{
    m_automation = std::make_unique<zask::AutomationThread>();
    QVERIFY(m_automation->initialized());
}

void CalcExportFixture::stopAutomation()
{
    m_automation.reset();
}

void CalcExportFixture::tearDown()
{
    stopAutomation();
    // Office processes are recognised by the profile's HOME, so they have to be ended while
    // m_profile still exists.
    QVERIFY(m_profile->endOfficeProcesses());
    m_profile.reset();
}

void CalcExportFixture::exportSucceeds(const zask::ResultList &results)
{
    try {
        zask::exportResults(results);
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
}

} // namespace zask::test
