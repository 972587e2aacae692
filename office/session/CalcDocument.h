// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CalcSheet.h"
#include "OfficeFaultTranslator.h"

#include <com/sun/star/frame/XModel.hpp>

namespace zask {

// A new, unsaved Calc document in its own window. It stays open for the user
// when this object is gone: nothing here saves or closes it.
class CalcDocument
{
public:
    // Opens the document, shown or hidden from the start. Throws OfficeError.
    static CalcDocument create(const OfficeConnection &connection, bool visible);

    // The sheet shown in the document's window. Throws OfficeError.
    CalcSheet activeSheet() const;

    // Shows or hides the document's window. Throws OfficeError.
    void setVisible(bool visible) const;

private:
    CalcDocument(css::uno::Reference<css::frame::XModel> model, OfficeFaultTranslator faults);

    css::uno::Reference<css::frame::XModel> m_model;
    OfficeFaultTranslator m_faults;
};

} // namespace zask
