#pragma once

#include "engine/ReactionResult.h"

namespace zask {

class TrialView;

// Writes the result table into a new workbook of a freshly started spreadsheet
// application ("Excel.Application"), leaving it open and visible for the user.
//
// On success the message panel reads "result table exported". On any failure
// the export stops at once, every automation reference it held is released and
// an ExportError (see ExportError.h) is thrown whose what() is the UTF-8 text
// the error box shows; the view is then left untouched. The result table is
// only read.
void exportResults(const ResultList &results, TrialView &view);

} // namespace zask
