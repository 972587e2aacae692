// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The export's own cost: 1000 results written through the automation layer
// into the recording server, a stand-in spreadsheet that only writes down
// what it is asked. What remains is the export, the layer's calls, strings
// and variants, and the server's bookkeeping; no spreadsheet work at all.

#include "RecordingServer.h"

#include "automation/ClassRegistry.h"
#include "automation/Runtime.h"
#include "bench/common/ExportWorkload.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"
#include "export/ResultExport.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

using namespace zask;
using namespace zask::bench;

int main(int argc, char *argv[])
{
    const int runCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (automation::FAILED(automation::CoInitialize(nullptr))) {
        std::fprintf(stderr, "export: CoInitialize failed\n");
        return 1;
    }
    automation::ClassRegistry::useDirectoryForTests(RECORDING_REGISTRY);
    auto &server = test::RecordingServer::instance();
    const ResultList results = thousandResults();

    SampleSet runMs;
    int requests = 0;
    for (int run = 0; run < runCount + 1; ++run) {
        server.reset();
        const std::int64_t startNs = monotonicNs();
        try {
            exportResults(results);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "export: failed: %s\n", error.what());
            automation::CoUninitialize();
            return 1;
        }
        const double ms = nsToMs(monotonicNs() - startNs);
        requests = int(server.requests().size());
        // The first run loads the server module.
        if (run == 0)
            continue;
        runMs.add(ms);
        std::fprintf(stderr, "export %d: %.3f ms, %d requests\n", run, ms, requests);
    }
    automation::CoUninitialize();

    ResultRow{"Export of 1000 results, recording server", formatMs(runMs.median()),
              formatMaxMs(runMs), "(layer's own cost)",
              std::to_string(runMs.size()) + " runs after one that loads the module; " +
                  std::to_string(requests) + " name lookups and calls a run"}
        .print();
    return 0;
}
