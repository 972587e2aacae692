// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExportReferences.h"

namespace zask {

// Spelled out rather than left to the members' order of declaration: the order
// of release is part of what the export promises its server.
ExportReferences::~ExportReferences()
{
    workbooks.reset();
    range.reset();
    font.reset();
    created.reset();
    releaseNamed();
}

void ExportReferences::releaseNamed()
{
    sheet.reset();
    workbook.reset();
    application.reset();
}

} // namespace zask
