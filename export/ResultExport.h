// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/ReactionResult.h"

namespace zask {

// Writes the result table into a new workbook of a freshly started spreadsheet
// application ("Excel.Application"), leaving it open and visible for the user.
//
// On any failure the export stops at once, every automation reference it held
// is released and an ExportError (see ExportErrors.h) is thrown whose what() is
// the UTF-8 text the error box shows. The result table is only read; telling
// the user that the table went out is the caller's part.
void exportResults(const ResultList &results);

} // namespace zask
