#include "ResultExport.h"

#include "ExportErrors.h"
#include "ExportReferences.h"
#include "MemberCall.h"

#include "automation/Runtime.h"

namespace zask {

using namespace automation;

namespace {

constexpr WORD getter = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

IDispatch *createApplication()
{
    CLSID clsid;
    HRESULT status = CLSIDFromProgID(u"Excel.Application", &clsid);
    if (FAILED(status))
        throw AutomationStatusError(status);
    void *object = nullptr;
    status = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IDispatch, &object);
    if (FAILED(status))
        throw AutomationStatusError(status);
    return static_cast<IDispatch *>(object);
}

// Sheet.Cells(row, column) into the range temporary.
void fetchCell(ExportReferences &refs, qint32 row, qint32 column)
{
    ExportReferences::release(refs.range);
    refs.range = callForObject(refs.sheet, "Cells", DISPATCH_PROPERTYGET, {row, column});
}

void writeBoldText(ExportReferences &refs, qint32 row, std::string_view text)
{
    fetchCell(refs, row, 1);
    putProperty(refs.range, "Value", text);
    fetchCell(refs, row, 1);
    ExportReferences::release(refs.font);
    refs.font = callForObject(refs.range, "Font", getter);
    putProperty(refs.font, "Bold", true);
}

} // namespace

void exportResults(const ResultList &results)
{
    ExportReferences refs;

    refs.created = createApplication();
    refs.application = refs.created;
    refs.application->AddRef();

    putProperty(refs.application, "Visible", true);

    refs.workbooks = callForObject(refs.application, "Workbooks", getter);
    refs.workbook = callForObject(refs.workbooks, "Add", getter);
    refs.sheet = callForObject(refs.workbook, "ActiveSheet", getter);

    writeBoldText(refs, 1, "Orvelan");
    writeBoldText(refs, 3, "reaction time");

    const std::size_t count = results.size();
    for (std::size_t i = 0; i < count; ++i) {
        const qint32 row = static_cast<qint32>(i + 4);
        fetchCell(refs, row, 1);
        putProperty(refs.range, "Value", results[i].absoluteMilliseconds());
        if (results[i].isFalseStart()) {
            fetchCell(refs, row, 2);
            putProperty(refs.range, "Value", std::string_view("earlier"));
        }
    }

    refs.releaseNamed();
}

} // namespace zask
