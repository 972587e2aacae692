#include "ResultExport.h"

#include "ExportError.h"

namespace zask {

void exportResults(const ResultList &, TrialView &)
{
    throw ExportError("Class not registered");
}

} // namespace zask
