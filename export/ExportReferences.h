#pragma once

#include "automation/Dispatch.h"

namespace zask {

// The automation references one export holds, released in a fixed order: the
// named ones (sheet, workbook, application) once the table is written, and on
// leaving, in every case, the temporaries, then the interface obtained at
// creation, then any named reference still held.
class ExportReferences
{
public:
    ExportReferences() = default;
    ~ExportReferences();
    ExportReferences(const ExportReferences &) = delete;
    ExportReferences &operator=(const ExportReferences &) = delete;

    void releaseNamed();

    static void release(automation::IDispatch *&reference);

    automation::IDispatch *created = nullptr;

    automation::IDispatch *application = nullptr;
    automation::IDispatch *workbook = nullptr;
    automation::IDispatch *sheet = nullptr;

    // Reused for every intermediate object of their kind; each is released
    // before the next call whose result goes into it.
    automation::IDispatch *workbooks = nullptr;
    automation::IDispatch *range = nullptr;
    automation::IDispatch *font = nullptr;
};

} // namespace zask
