// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ResultExport.h"

#include "ExportErrors.h"
#include "ExportReferences.h"
#include "MemberCall.h"

#include "automation/Runtime.h"
#include "outside/OutsideContract.h"

namespace zask {

using namespace automation;

namespace {

// Both flags together let the server answer whether it implements the member as a method or as a
// property.
constexpr WORD getter = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

DispatchReference createApplication()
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
    return DispatchReference(static_cast<IDispatch *>(object));
}

// Sheet.Cells(row, column) into the range temporary.
void fetchCell(ExportReferences &refs, qint32 row, qint32 column)
{
    // Assignment alone would let go of the previous cell only after the call had returned; the
    // reset releases it first.
    refs.range.reset();
    refs.range = callForObject(refs.sheet.get(), "Cells", DISPATCH_PROPERTYGET, {row, column});
}

void writeBoldText(ExportReferences &refs, qint32 row, std::string_view text)
{
    fetchCell(refs, row, 1);
    putProperty(refs.range.get(), "Value", text);
    fetchCell(refs, row, 1);
    refs.font.reset();
    refs.font = callForObject(refs.range.get(), "Font", getter);
    putProperty(refs.font.get(), "Bold", true);
}

} // namespace

void exportResults(const ResultList &results)
{
    // Declared before anything is fetched, so that its destructor releases whatever is held when a
    // later step throws.
    ExportReferences refs;

    refs.created = createApplication();
    // A second reference to the same object: releaseNamed() can drop this one while created stays
    // held until refs is destroyed.
    refs.application = DispatchReference::share(refs.created.get());

    putProperty(refs.application.get(), "Visible", true);

    refs.workbooks = callForObject(refs.application.get(), "Workbooks", getter);
    refs.workbook = callForObject(refs.workbooks.get(), "Add", getter);
    refs.sheet = callForObject(refs.workbook.get(), "ActiveSheet", getter);

    writeBoldText(refs, 1, outside::WindowTitle);
    writeBoldText(refs, 3, "reaction time");

    const std::size_t count = results.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Result 0 goes to FirstResultRow, result 1 to the row below it, and so on.
        const qint32 row = static_cast<qint32>(i + outside::FirstResultRow);
        fetchCell(refs, row, 1);
        putProperty(refs.range.get(), "Value", results[i].absoluteMilliseconds());
        if (results[i].isFalseStart()) {
            fetchCell(refs, row, 2);
            // The explicit string_view matters: under the variant rules before C++20 a bare
            // literal would convert to bool.
            putProperty(refs.range.get(), "Value", std::string_view("earlier"));
        }
    }

    // Reached on success only; after a throw the destructor releases these three as well, but
    // after the temporaries and created.
    refs.releaseNamed();
}

} // namespace zask
