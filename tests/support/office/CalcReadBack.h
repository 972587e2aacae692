// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "office/session/OfficeConnection.h"

#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>

#include <QString>

#include <optional>
#include <vector>

namespace zask::test {

// What a cell holds, as read back from the office.
struct CellContent
{
    enum class Type
    {
        Empty,
        Number,
        Text,
        Formula,
    };
    Type type = Type::Empty;
    double number = 0;
    QString text;
    bool bold = false;
};

// Reads the spreadsheet documents of an office over a connection of its own,
// independent of the one the export used: for use once the export has let go
// of its objects. While this process still holds objects of the office, UNO
// hands a new connection their proxies, and the office closes it as unused
// (tests/office/tst_calcexportfaults.cpp shows it); calc_readback then reads
// from a process of its own.
class CalcReadBack
{
public:
    // Throws zask::OfficeError when no office answers on the pipe.
    explicit CalcReadBack(const std::string &pipeName);

    // The open spreadsheet documents, in the order the office lists them.
    std::vector<css::uno::Reference<css::sheet::XSpreadsheetDocument>> spreadsheets() const;

    // Those of the office on the pipe; none, with a warning saying why, when
    // it cannot be asked.
    static std::vector<css::uno::Reference<css::sheet::XSpreadsheetDocument>>
    spreadsheetsAt(const std::string &pipeName);

    static CellContent cell(const css::uno::Reference<css::sheet::XSpreadsheetDocument> &document,
                            int row, int column);
    // The last used row and column of the active sheet, counted from 1.
    static std::pair<int, int>
    usedAreaEnd(const css::uno::Reference<css::sheet::XSpreadsheetDocument> &document);
    static bool isShown(const css::uno::Reference<css::sheet::XSpreadsheetDocument> &document);
    static bool hasBeenSaved(const css::uno::Reference<css::sheet::XSpreadsheetDocument> &document);
    static void close(const css::uno::Reference<css::sheet::XSpreadsheetDocument> &document);

private:
    zask::OfficeConnection m_connection;
};

} // namespace zask::test
