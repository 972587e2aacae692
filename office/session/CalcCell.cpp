// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CalcCell.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/text/XText.hpp>

namespace zask {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

// Writes a text, a number or a font weight into one cell through UNO. Each setter passes its work
// as a callable to write(), which runs it through the fault translator, rethrows a UNO exception
// as the translator's error for the named action, and finally checks that the document is still
// there.
CalcCell::CalcCell(Reference<css::table::XCell> cell, OfficeFaultTranslator faults)
    : m_cell(std::move(cell)), m_faults(std::move(faults))
{
}

template <typename Write> void CalcCell::write(const char *action, Write &&write) const
{
    try {
        m_faults.callOffice(write);
    } catch (const css::uno::Exception &error) {
        throw m_faults.translate(error, action);
    }
    // A cell of a document closed meanwhile takes the write without complaint
    // and drops it; only the office's close notification tells.
    m_faults.requireDocument();
}

void CalcCell::setText(std::u16string_view text) const
{
    write("write the cell", [&] {
        // Queried inside the callable, so that a failing query is translated like a failing write.
        const Reference<css::text::XText> cellText(m_cell, UNO_QUERY_THROW);
        // Both character types are 16 bits wide, and the explicit length means that the view needs
        // no terminating NUL.
        cellText->setString(rtl::OUString(reinterpret_cast<const sal_Unicode *>(text.data()),
                                          static_cast<sal_Int32>(text.size())));
    });
}

void CalcCell::setNumber(std::int32_t number) const
{
    // setValue() takes a double, which holds every 32-bit integer exactly.
    write("write the cell", [&] { m_cell->setValue(number); });
}

void CalcCell::setBold(bool bold) const
{
    write("make the cell bold", [&] {
        const Reference<css::beans::XPropertySet> properties(m_cell, UNO_QUERY_THROW);
        // Turning bold off sets the normal weight; an earlier weight is not restored.
        properties->setPropertyValue(
            "CharWeight",
            css::uno::Any(bold ? css::awt::FontWeight::BOLD : css::awt::FontWeight::NORMAL));
    });
}

} // namespace zask
