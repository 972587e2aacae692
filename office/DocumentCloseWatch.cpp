/*
 * Creates a close listener and registers it with a document, so that its holder can ask later
 * whether the document has closed.
 */
#include "DocumentCloseWatch.h"

#include <com/sun/star/util/XCloseBroadcaster.hpp>

namespace zask {

rtl::Reference<DocumentCloseWatch>
DocumentCloseWatch::watch(const css::uno::Reference<css::frame::XModel> &document)
{
    // Held by a counted reference before registration, so the broadcaster's own acquire and
    // release cannot destroy it.
    rtl::Reference<DocumentCloseWatch> watch(new DocumentCloseWatch);
    const css::uno::Reference<css::util::XCloseBroadcaster> broadcaster(document,
                                                                        css::uno::UNO_QUERY_THROW);
    broadcaster->addCloseListener(watch.get());
    return watch;
}

} // namespace zask
