// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DocumentCloseWatch.h"

#include <com/sun/star/util/XCloseBroadcaster.hpp>
#include <rtl/ref.hxx>

namespace zask {

std::shared_ptr<const DocumentCloseWatch>
DocumentCloseWatch::watch(const OfficeConnection &connection,
                          const css::uno::Reference<css::frame::XModel> &document)
{
    const rtl::Reference<DocumentCloseWatch> watch(new DocumentCloseWatch);
    const css::uno::Reference<css::util::XCloseBroadcaster> broadcaster =
        connection.callOffice([&] {
            const css::uno::Reference<css::util::XCloseBroadcaster> found(
                document, css::uno::UNO_QUERY_THROW);
            found->addCloseListener(watch.get());
            return found;
        });
    return std::shared_ptr<const DocumentCloseWatch>(
        watch.get(), [connection, broadcaster, watch](const DocumentCloseWatch *) {
            if (connection.stoppedAnswering())
                return;
            try {
                connection.callOffice([&] { broadcaster->removeCloseListener(watch.get()); });
            } catch (...) {
                // A document already closed has no listeners left, and a
                // bridge already gone holds none of ours.
            }
        });
}

} // namespace zask
