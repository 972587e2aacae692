// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reads back what an office holds in its spreadsheet documents, from outside
// the program that wrote them: for checking an export by the installed
// program, whose office it reaches on that program's pipe.
//
//   calc_readback <pipe name> [--close | --close-documents]
//
// Prints one line per spreadsheet document ("document <n> shown <0|1> saved
// <0|1>") and one per used cell ("<row> <column> <number|text|formula>
// <bold|plain> <text>"), rows and columns counted from 1. With --close it then
// closes the documents without saving and ends the office; with
// --close-documents it closes them as a user would and leaves the office
// running. Exits 0 when it could read, 2 when no office answers on the pipe, 1
// on any other failure.
#include "CalcReadBack.h"

#include "office/session/OfficeError.h"
#include "office/session/UnoText.h"

#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/Exception.hpp>

#include <cstdio>
#include <cstring>

using namespace zask::test;

namespace {

enum class Closing
{
    Nothing,
    Documents,
    Office,
};

const char *kindName(CellContent::Type type)
{
    switch (type) {
    case CellContent::Type::Number:
        return "number";
    case CellContent::Type::Text:
        return "text";
    case CellContent::Type::Formula:
        return "formula";
    case CellContent::Type::Empty:
        break;
    }
    return "empty";
}

int endOffice(const std::string &pipeName)
{
    const std::optional<zask::OfficeConnection> connection =
        zask::OfficeConnection::tryConnect(pipeName);
    if (!connection)
        return 0;
    try {
        if (!connection->desktop()->terminate()) {
            std::fprintf(stderr, "calc_readback: the office refused to end\n");
            return 1;
        }
    } catch (const css::lang::DisposedException &) {
        // The office went away before its answer came back: it has ended.
    }
    return 0;
}

int readBack(const std::string &pipeName, Closing closing)
{
    std::optional<CalcReadBack> office;
    try {
        office.emplace(pipeName);
    } catch (const zask::OfficeError &error) {
        std::fprintf(stderr, "calc_readback: %s\n", error.what());
        return 2;
    }
    const auto documents = office->spreadsheets();
    int number = 0;
    for (const auto &document : documents) {
        std::printf("document %d shown %d saved %d\n", ++number, CalcReadBack::isShown(document),
                    CalcReadBack::hasBeenSaved(document));
        const auto [lastRow, lastColumn] = CalcReadBack::usedAreaEnd(document);
        for (int row = 1; row <= lastRow; ++row) {
            for (int column = 1; column <= lastColumn; ++column) {
                const CellContent content = CalcReadBack::cell(document, row, column);
                if (content.type == CellContent::Type::Empty)
                    continue;
                std::printf("%d %d %s %s %s\n", row, column, kindName(content.type),
                            content.bold ? "bold" : "plain", content.text.toUtf8().constData());
            }
        }
    }
    std::fflush(stdout);
    if (closing == Closing::Nothing)
        return 0;
    for (const auto &document : documents)
        CalcReadBack::close(document);
    return closing == Closing::Office ? endOffice(pipeName) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    Closing closing = Closing::Nothing;
    if (argc == 3 && std::strcmp(argv[2], "--close") == 0)
        closing = Closing::Office;
    else if (argc == 3 && std::strcmp(argv[2], "--close-documents") == 0)
        closing = Closing::Documents;
    else if (argc != 2) {
        std::fprintf(stderr, "usage: %s <pipe name> [--close | --close-documents]\n", argv[0]);
        return 1;
    }
    try {
        return readBack(argv[1], closing);
    } catch (const zask::OfficeError &error) {
        std::fprintf(stderr, "calc_readback: %s\n", error.what());
    } catch (const css::uno::Exception &error) {
        std::fprintf(stderr, "calc_readback: %s\n", zask::utf8(error.Message).c_str());
    }
    return 1;
}
