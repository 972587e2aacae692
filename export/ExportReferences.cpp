#include "ExportReferences.h"

namespace zask {

ExportReferences::~ExportReferences()
{
    release(workbooks);
    release(range);
    release(font);
    release(created);
    releaseNamed();
}

void ExportReferences::releaseNamed()
{
    release(sheet);
    release(workbook);
    release(application);
}

void ExportReferences::release(automation::IDispatch *&reference)
{
    if (reference) {
        reference->Release();
        reference = nullptr;
    }
}

} // namespace zask
