// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcDocument.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>

namespace zask {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Opens a new Calc document in LibreOffice, hands out its active sheet and shows or hides its
// window. create loads the document and pairs its model with a fault translator that carries a
// close watch; activeSheet passes a copy of that translator on to the sheet, so both share one
// connection and one watch. Office calls run under the connection's answer timeout, and UNO
// exceptions come out as OfficeError.
CalcDocument::CalcDocument(Reference<css::frame::XModel> model, OfficeFaultTranslator faults)
    : m_model(std::move(model)), m_faults(std::move(faults))
{
}

CalcDocument CalcDocument::create(const OfficeConnection &connection, bool visible)
{
    // With no document to ask about, this translator reports a lost or silent office, or the
    // failed action itself, but never a closed document.
    const OfficeFaultTranslator noDocumentYet(connection, nullptr);
    try {
        return connection.callOffice([&] {
            css::uno::Sequence<css::beans::PropertyValue> arguments(1);
            arguments.getArray()[0].Name = "Hidden";
            arguments.getArray()[0].Value <<= !visible;
            const Reference<css::lang::XComponent> component =
                connection.desktop()->loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                           arguments);
            const Reference<css::frame::XModel> model(component, UNO_QUERY);
            const Reference<css::sheet::XSpreadsheetDocument> spreadsheet(component, UNO_QUERY);
            // UNO_QUERY leaves a reference empty instead of throwing, so this test covers a load
            // that returned nothing as well as a component of another kind. OfficeError is no UNO
            // exception and passes the catch below unchanged.
            if (!model.is() || !spreadsheet.is())
                throw OfficeError("LibreOffice could not open a new Calc document");
            // Registering the close listener is a nested wait, so it shares the answer timeout
            // that began with the load.
            return CalcDocument(
                model, OfficeFaultTranslator(connection, model,
                                             DocumentCloseWatch::watch(connection, model)));
        });
    } catch (const css::uno::Exception &error) {
        throw noDocumentYet.translate(error, "open a new Calc document");
    }
}

CalcSheet CalcDocument::activeSheet() const
{
    try {
        return m_faults.callOffice([&] {
            const Reference<css::sheet::XSpreadsheetView> view(m_model->getCurrentController(),
                                                               UNO_QUERY);
            Reference<css::sheet::XSpreadsheet> sheet;
            if (view.is())
                sheet = view->getActiveSheet();
            // Without a controller, or with one that is not a spreadsheet view, the first sheet
            // stands in for the active one.
            if (!sheet.is()) {
                const Reference<css::sheet::XSpreadsheetDocument> document(m_model,
                                                                           UNO_QUERY_THROW);
                const Reference<css::container::XIndexAccess> sheets(document->getSheets(),
                                                                     UNO_QUERY_THROW);
                sheets->getByIndex(0) >>= sheet;
            }
            if (!sheet.is())
                throw OfficeError("The LibreOffice Calc document has no sheet");
            return CalcSheet(sheet, m_faults);
        });
    } catch (const css::uno::Exception &error) {
        throw m_faults.translate(error, "find the active sheet");
    }
}

void CalcDocument::setVisible(bool visible) const
{
    try {
        m_faults.callOffice([&] {
            // A missing controller, frame or window throws as a UNO exception, so no empty
            // reference is ever called.
            const Reference<css::frame::XController> controller(m_model->getCurrentController(),
                                                                UNO_QUERY_THROW);
            const Reference<css::frame::XFrame> frame(controller->getFrame(), UNO_QUERY_THROW);
            const Reference<css::awt::XWindow> window(frame->getContainerWindow(), UNO_QUERY_THROW);
            window->setVisible(visible);
        });
    } catch (const css::uno::Exception &error) {
        throw m_faults.translate(error, visible ? "show the document" : "hide the document");
    }
}

} // namespace zask
