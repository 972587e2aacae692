// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "RecordingServerClass.h"
#include "ServerFault.h"

#include "automation/Guid.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zask::test {

// What one spreadsheet workbook made by the recording server holds.
struct RecordedWorkbook
{
    int application = 0; // the id of the application that added it
    // (row, column) → "I4:234" or "BSTR:text"
    std::map<std::pair<int, int>, std::string> values;
    std::set<std::pair<int, int>> bold;
};

// A stand-in spreadsheet application, served as an automation class from a
// module of its own and registered only for the tests. It records every
// request made of its objects, one line each, and can fail any one request.
//
// Log lines:
//   create Application#1
//   Application#1 AddRef 2            (the count after the call)
//   Application#1 Release 1
//   Application#1 GetIDsOfNames Visible
//   Application#1 Invoke Visible PROPERTYPUT args(BOOL:-1) named(PROPERTYPUT) no-result
//   Worksheet#4 Invoke Cells PROPERTYGET args(I4:1, I4:1) result
// Arguments are listed in slot order (slot 0 first). Anything a request
// carries besides the usual (another interface identifier, a locale other
// than the thread's for lookups and 0 for calls, more than one name, no
// exception record, an argument-error index) is appended to its line.
class RecordingServer
{
public:
    static constexpr automation::CLSID clsid = recordingServerClsid;

    static RecordingServer &instance();

    // Forgets the log, the faults, the workbooks and the object numbering.
    void reset();

    const std::vector<std::string> &log() const { return m_log; }
    // The name lookups and calls only.
    std::vector<std::string> requests() const;
    int invokeCount() const;

    // Fails the request with this index (counting name lookups and calls from
    // 0 since the last reset) in the given way.
    void failRequest(int index, const ServerFault &fault);
    // Makes the next creation fail with this status.
    void failCreation(automation::HRESULT status);

    const std::vector<RecordedWorkbook> &workbooks() const { return m_workbooks; }
    const std::set<int> &visibleApplications() const { return m_visibleApplications; }

    // For the server's objects.
    int nextObjectId() { return ++m_lastObjectId; }
    void record(std::string line) { m_log.push_back(std::move(line)); }
    void recordRequest(std::string line);
    std::optional<ServerFault> faultForThisRequest() const;
    std::optional<automation::HRESULT> takeCreationFault();
    int addWorkbook(int application);
    RecordedWorkbook &workbook(int index) { return m_workbooks.at(std::size_t(index)); }
    void setVisible(int application) { m_visibleApplications.insert(application); }

private:
    RecordingServer() = default;

    std::vector<std::string> m_log;
    std::vector<std::size_t> m_requestLines;
    std::map<int, ServerFault> m_faults;
    std::optional<automation::HRESULT> m_creationFault;
    std::vector<RecordedWorkbook> m_workbooks;
    std::set<int> m_visibleApplications;
    int m_lastObjectId = 0;
};

} // namespace zask::test
