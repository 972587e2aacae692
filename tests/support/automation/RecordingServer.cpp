// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecordingServer.h"

#include <algorithm>

namespace zask::test {

// Keeps what the recorded objects share: the log, the faults to play, the workbooks and the
// visible applications, in one instance made on first use. Faults are set by request number, and
// each request is recorded and then checked against them.
RecordingServer &RecordingServer::instance()
{
    static RecordingServer server;
    return server;
}

// The log and the request list are cleared together, since the second holds positions in the
// first.
void RecordingServer::reset()
{
    m_log.clear();
    m_requestLines.clear();
    m_faults.clear();
    m_creationFault.reset();
    m_workbooks.clear();
    m_visibleApplications.clear();
    m_lastObjectId = 0;
}

std::vector<std::string> RecordingServer::requests() const
{
    std::vector<std::string> lines;
    for (const std::size_t index : m_requestLines)
        lines.push_back(m_log[index]);
    return lines;
}

int RecordingServer::invokeCount() const
{
    return int(std::count_if(m_requestLines.begin(), m_requestLines.end(), [this](std::size_t i) {
        return m_log[i].find(" Invoke ") != std::string::npos;
    }));
}

void RecordingServer::failRequest(int index, const ServerFault &fault)
{
    m_faults[index] = fault;
}

void RecordingServer::failCreation(automation::HRESULT status)
{
    m_creationFault = status;
}

void RecordingServer::recordRequest(std::string line)
{
    // Taken before the line is appended, so it is that line's own position: 5 when the log holds
    // five lines.
    m_requestLines.push_back(m_log.size());
    m_log.push_back(std::move(line));
}

std::optional<ServerFault> RecordingServer::faultForThisRequest() const
{
    // Asked right after the request was recorded.
    const int index = int(m_requestLines.size()) - 1;
    // Numbers count from 0, and a fault stays in the map after it is found.
    if (const auto fault = m_faults.find(index); fault != m_faults.end())
        return fault->second;
    return std::nullopt;
}

std::optional<automation::HRESULT> RecordingServer::takeCreationFault()
{
    auto fault = m_creationFault;
    // Cleared on reading, so one call to failCreation yields its status once.
    m_creationFault.reset();
    return fault;
}

int RecordingServer::addWorkbook(int application)
{
    RecordedWorkbook workbook;
    workbook.application = application;
    m_workbooks.push_back(workbook);
    return int(m_workbooks.size()) - 1;
}

} // namespace zask::test
