// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The cost of an export into the real LibreOffice Calc: 1000 results through
// the automation layer and the Calc server, beside a bare UNO loop writing the
// same cells into a new document of the same office. The difference is what
// the automation objects, the per-call name lookups and the server's checks
// add to the office's own work.
//
// Runs on the display it is given, with a private HOME (and so a private
// office profile); every office process it started is ended at the end.

#include "OfficeTestProfile.h"

#include "automation/ClassRegistry.h"
#include "automation/Runtime.h"
#include "bench/common/ExportWorkload.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"
#include "export/ResultExport.h"
#include "office/session/OfficeConnection.h"
#include "office/session/OfficeStartOptions.h"
#include "outside/OutsideContract.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

using namespace zask;
using namespace zask::bench;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
using zask::test::OfficeTestProfile;

namespace {

std::string ratioText(double ratio)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

double timedExport(const ResultList &results)
{
    const std::int64_t startNs = monotonicNs();
    exportResults(results);
    return nsToMs(monotonicNs() - startNs);
}

void setText(const Reference<css::table::XCell> &cell, const char *text)
{
    Reference<css::text::XText>(cell, UNO_QUERY_THROW)
        ->setString(rtl::OUString::createFromAscii(text));
}

void setBold(const Reference<css::table::XCell> &cell)
{
    Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)
        ->setPropertyValue("CharWeight", css::uno::Any(css::awt::FontWeight::BOLD));
}

// The same document, cells and order as the export, straight through UNO.
double timedBareLoop(const OfficeConnection &office, const ResultList &results)
{
    const std::int64_t startNs = monotonicNs();
    css::uno::Sequence<css::beans::PropertyValue> arguments(1);
    arguments.getArray()[0].Name = "Hidden";
    arguments.getArray()[0].Value <<= false;
    const Reference<css::frame::XModel> model(
        office.desktop()->loadComponentFromURL("private:factory/scalc", "_blank", 0, arguments),
        UNO_QUERY_THROW);
    const Reference<css::sheet::XSpreadsheet> sheet =
        Reference<css::sheet::XSpreadsheetView>(model->getCurrentController(), UNO_QUERY_THROW)
            ->getActiveSheet();
    setText(sheet->getCellByPosition(0, 0), outside::WindowTitle);
    setBold(sheet->getCellByPosition(0, 0));
    setText(sheet->getCellByPosition(0, 2), "reaction time");
    setBold(sheet->getCellByPosition(0, 2));
    const std::size_t count = results.size();
    for (std::size_t i = 0; i < count; ++i) {
        // UNO counts rows from 0, the export from 1.
        const sal_Int32 row = sal_Int32(i + outside::FirstResultRow - 1);
        sheet->getCellByPosition(0, row)->setValue(results[i].absoluteMilliseconds());
        if (results[i].isFalseStart())
            setText(sheet->getCellByPosition(1, row), "earlier");
    }
    return nsToMs(monotonicNs() - startNs);
}

} // namespace

int main(int argc, char *argv[])
{
    const int runCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    OfficeTestProfile profile;
    if (!profile.isValid()) {
        std::fprintf(stderr, "calc export: no temporary HOME\n");
        return 1;
    }
    if (automation::FAILED(automation::CoInitialize(nullptr))) {
        std::fprintf(stderr, "calc export: CoInitialize failed\n");
        return 1;
    }
    automation::ClassRegistry::useDirectoryForTests(ZASK_BENCH_AUTOMATION_REGISTRY);
    const ResultList results = thousandResults();
    const long falseStarts = std::count_if(
        results.begin(), results.end(), [](const ReactionResult &r) { return r.isFalseStart(); });

    int status = 0;
    SampleSet serverMs;
    SampleSet bareMs;
    double firstMs = 0;
    try {
        // Starts the office with a new profile; measured apart.
        firstMs = timedExport(ResultList{});
        std::fprintf(stderr, "calc export: office start and empty export %.1f ms\n", firstMs);
        const std::optional<OfficeConnection> office =
            OfficeConnection::tryConnect(OfficeStartOptions::standardPipeName());
        if (!office)
            throw std::runtime_error("the office started by the export does not answer");
        for (int run = 0; run < runCount; ++run) {
            const double server = timedExport(results);
            const double bare = timedBareLoop(*office, results);
            serverMs.add(server);
            bareMs.add(bare);
            std::fprintf(stderr, "calc export %d: server %.1f ms, bare UNO %.1f ms\n", run + 1,
                         server, bare);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "calc export: failed: %s\n", error.what());
        status = 1;
    }
    automation::CoUninitialize();
    if (!profile.endOfficeProcesses()) {
        std::fprintf(stderr, "calc export: office processes left running\n");
        status = 1;
    }
    if (status != 0)
        return status;

    const std::string runs = std::to_string(serverMs.size()) + " runs; ";
    const long calls = 14 + 2 * ExportResultCount + 2 * falseStarts;
    ResultRow{"Calc export of 1000 results, LibreOffice server", formatMs(serverMs.median(), 1),
              formatMaxMs(serverMs, 1), "≤ 1.2 × the bare loop",
              runs + std::to_string(calls) + " member calls (" + std::to_string(falseStarts) +
                  " false starts); " + ratioText(serverMs.median() / bareMs.median()) +
                  " × the bare loop, medians"}
        .print();
    ResultRow{"Same cells, bare UNO loop", formatMs(bareMs.median(), 1), formatMaxMs(bareMs, 1),
              "(reference)", runs + "the same cells"}
        .print();
    ResultRow{"Office start with a new profile and an empty export", formatMs(firstMs, 1), "", "",
              "once"}
        .print();
    return 0;
}
