/*
 * Writes a text, a number or a font weight to one spreadsheet cell through UNO. Each setter
 * catches the UNO exceptions of its own calls and has the fault translator turn them into an
 * OfficeError that names the attempted action.
 */
#include "CalcCell.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/text/XText.hpp>

namespace zask {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

CalcCell::CalcCell(Reference<css::table::XCell> cell, OfficeFaultTranslator faults)
    : m_cell(std::move(cell)), m_faults(std::move(faults))
{
}

void CalcCell::setText(std::u16string_view text) const
{
    try {
        const Reference<css::text::XText> cellText(m_cell, UNO_QUERY_THROW);
        // The length is passed along because a view need not end in a null; OUString copies the
        // characters, so the view may go afterwards.
        cellText->setString(rtl::OUString(reinterpret_cast<const sal_Unicode *>(text.data()),
                                          static_cast<sal_Int32>(text.size())));
    } catch (const css::uno::Exception &error) {
        throw m_faults.translate(error, "write the cell");
    }
}

void CalcCell::setNumber(std::int32_t number) const
{
    try {
        m_cell->setValue(number);
    } catch (const css::uno::Exception &error) {
        throw m_faults.translate(error, "write the cell");
    }
}

void CalcCell::setBold(bool bold) const
{
    try {
        const Reference<css::beans::XPropertySet> properties(m_cell, UNO_QUERY_THROW);
        // False writes the normal weight explicitly, so it also undoes an earlier bold.
        properties->setPropertyValue(
            "CharWeight",
            css::uno::Any(bold ? css::awt::FontWeight::BOLD : css::awt::FontWeight::NORMAL));
    } catch (const css::uno::Exception &error) {
        throw m_faults.translate(error, "make the cell bold");
    }
}

} // namespace zask
