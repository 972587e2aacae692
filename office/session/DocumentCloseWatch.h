// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "OfficeConnection.h"

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/util/XCloseListener.hpp>
#include <cppuhelper/implbase1.hxx>

#include <atomic>
#include <memory>

namespace zask {

// Learns from the office when the user closes the document. The office tells
// its close listeners before it disposes the document, and only a disposed
// document drops writes, so a write whose answer came back while this still
// says open has landed. Asking the document itself after each write would
// cost a round trip to the office per cell.
class DocumentCloseWatch : public cppu::WeakImplHelper1<css::util::XCloseListener>
{
public:
    // Watches the document until the last copy of the returned pointer is
    // gone, and then takes the listener off the document: the office's
    // reference to it would keep the bridge to the office, its threads and its
    // pipe alive for as long as the document stays open. Throws what the
    // office throws when the document is already gone.
    static std::shared_ptr<const DocumentCloseWatch>
    watch(const OfficeConnection &connection,
          const css::uno::Reference<css::frame::XModel> &document);

    bool closed() const { return m_closed.load(); }

    void SAL_CALL queryClosing(const css::lang::EventObject &, sal_Bool) override {}
    void SAL_CALL notifyClosing(const css::lang::EventObject &) override { m_closed = true; }
    void SAL_CALL disposing(const css::lang::EventObject &) override { m_closed = true; }

private:
    std::atomic<bool> m_closed{false};
};

} // namespace zask
