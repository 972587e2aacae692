// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaylandPresentation.h"

#include "presentation-time-client-protocol.h"
#include "timing/TimingLog.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zask {

namespace {

// Asks the compositor, through a private event queue on a Wayland connection, when chosen frames
// were shown. Setting up binds the outputs and the presentation global, learns the clock and
// starts a reading thread. From then on request() attaches a feedback object to the surface's next
// commit, and the thread dispatches the answer to onPresented() or onDiscarded(). Both take the
// request off the shared list through finish() and post the signal to the object's own thread. The
// pending list is shared under a mutex, while the outputs belong to the reading thread until the
// destructor has joined it.
wl_display *applicationDisplay()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    auto *wayland =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>() : nullptr;
    return wayland ? wayland->display() : nullptr;
#else
    // Qt 6.4 hands out its connection only through its private interface.
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display *>(
                        native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
                  : nullptr;
#endif
}

// The window's surface, once it has one.
wl_surface *windowSurface(QWidget &widget)
{
    // A widget has no window handle until its native window is created, so a null result here is
    // ordinary and makes request() answer 0.
    QWindow *window = widget.windowHandle();
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return window && native ? static_cast<wl_surface *>(native->nativeResourceForWindow(
                                  QByteArrayLiteral("surface"), window))
                            : nullptr;
}

} // namespace

// The widget is captured by reference and looked up again at each request, so it must outlive this
// object. With no Wayland display setUp() is never called, and every later call finds no running
// thread.
WaylandPresentation::WaylandPresentation(QWidget &window)
    : m_surface([&window] { return windowSurface(window); }), m_clocks(m_systemClocks)
{
    // A prefix test, so that variants such as "wayland-egl" pass as well.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    if (wl_display *display = applicationDisplay())
        setUp(display);
}

WaylandPresentation::WaylandPresentation(wl_display *display, std::function<wl_surface *()> surface,
                                         SystemClocks &clocks)
    : m_surface(std::move(surface)), m_clocks(clocks)
{
    setUp(display);
}

void WaylandPresentation::setUp(wl_display *display)
{
    m_display = display;
    m_queue = wl_display_create_queue(display);
    m_displayOnQueue = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    // Objects created through the wrapper inherit its queue. This has to come before the registry
    // is asked for, or its events would land on the default queue and could be dispatched by Qt.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_displayOnQueue), m_queue);

    static const wl_registry_listener listener = {&WaylandPresentation::onGlobal,
                                                  &WaylandPresentation::onGlobalRemove};
    m_registry = wl_display_get_registry(m_displayOnQueue);
    wl_registry_add_listener(m_registry, &listener, this);
    // Two round trips while the window is built: the globals, then the
    // clock the protocol announces on binding.
    wl_display_roundtrip_queue(display, m_queue);
    // The first round trip has delivered every global, so a null here means the protocol is not
    // offered. The thread is never started, which is what switches request() and clockId() off.
    if (!m_presentation) {
        qCDebug(lcTiming, "%s", outside::PresentationNotOfferedLine);
        return;
    }
    wl_display_roundtrip_queue(display, m_queue);
    if (m_clockId) {
        m_clock = systemClockFromId(*m_clockId);
        qCDebug(lcTiming, "presentation: clock %u (%s)", *m_clockId,
                m_clock ? systemClockName(*m_clock) : "not known");
    }
    // The reading thread sleeps in poll() without a timeout, and this descriptor is the
    // destructor's way to wake it. Without one no thread is started, since it could not be
    // stopped.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        return;
    m_reader = std::thread([this] { readReports(); });
}

WaylandPresentation::~WaylandPresentation()
{
    if (m_reader.joinable()) {
        const uint64_t one = 1;
        // A write cut short by a signal is tried again: were the wake-up lost, the join below
        // could wait forever.
        while (write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        // After the join no listener can run, so the pending list and the outputs are released
        // without the lock. Proxies go before the wrapper and the queue they are attached to.
        m_reader.join();
    }
    if (m_wakeFd >= 0)
        close(m_wakeFd);
    for (Pending *pending : m_pending) {
        wp_presentation_feedback_destroy(pending->feedback);
        delete pending;
    }
    for (const auto &output : m_outputs)
        wl_output_destroy(output.first);
    if (m_presentation)
        wp_presentation_destroy(m_presentation);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_displayOnQueue)
        wl_proxy_wrapper_destroy(m_displayOnQueue);
    if (m_queue)
        wl_event_queue_destroy(m_queue);
}

std::optional<quint32> WaylandPresentation::clockId() const
{
    return m_reader.joinable() ? m_clockId : std::nullopt;
}

quint64 WaylandPresentation::request(Frame frame)
{
    if (!m_reader.joinable())
        return 0;
    // Looked up before a number is taken, so a request refused for want of a surface uses none up.
    wl_surface *surface = m_surface();
    if (!surface)
        return 0;
    static const wp_presentation_feedback_listener listener = {&WaylandPresentation::onSyncOutput,
                                                               &WaylandPresentation::onPresented,
                                                               &WaylandPresentation::onDiscarded};
    // Counted up before use: the first request is 1, which leaves 0 free to mean that nothing was
    // asked.
    const quint64 request = ++m_lastRequest;
    auto *pending = new Pending{this, frame, request, nullptr};
    {
        // The reports come only after Qt's commit, which follows this. Once
        // unlocked, the reading thread owns `pending` and may have freed it.
        const std::lock_guard lock(m_pendingMutex);
        pending->feedback = wp_presentation_feedback(m_presentation, surface);
        wp_presentation_feedback_add_listener(pending->feedback, &listener, pending);
        m_pending.push_back(pending);
    }
    if (frame == Frame::Target)
        qCDebug(lcTiming, "%s", outside::TargetFeedbackRequestedLine);
    return request;
}

void WaylandPresentation::readReports()
{
    const int fd = wl_display_get_fd(m_display);
    for (;;) {
        // Preparing fails while our queue still holds events, so those are dispatched first. Once
        // it succeeds, this thread is announced as a reader and must either read or cancel;
        // leaving without doing so would block the other threads reading the connection.
        while (wl_display_prepare_read_queue(m_display, m_queue) != 0)
            wl_display_dispatch_queue_pending(m_display, m_queue);
        wl_display_flush(m_display);
        pollfd waits[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR) {
            wl_display_cancel_read(m_display);
            continue;
        }
        // Anything on the wake descriptor ends the thread. It is never read empty, so a single
        // write is enough even if it comes before poll() is entered.
        if (ready < 0 || waits[1].revents) {
            wl_display_cancel_read(m_display);
            return;
        }
        if (waits[0].revents & (POLLERR | POLLHUP)) {
            wl_display_cancel_read(m_display);
            return;
        }
        // With Qt's thread reading as well, the one that comes last reads
        // and the events go to each queue; ours are dispatched here.
        if (wl_display_read_events(m_display) < 0)
            return;
        wl_display_dispatch_queue_pending(m_display, m_queue);
    }
}

// Called from the listeners on the reading thread. The lock covers only the list, which request()
// also changes; once the entry is out of it, no other thread can reach the object. Callers must
// copy what they need first, as `pending` is gone afterwards.
void WaylandPresentation::finish(Pending *pending)
{
    {
        const std::lock_guard lock(m_pendingMutex);
        m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), pending), m_pending.end());
    }
    wp_presentation_feedback_destroy(pending->feedback);
    delete pending;
}

void WaylandPresentation::onGlobal(void *data, wl_registry *registry, uint32_t name,
                                   const char *interface, uint32_t)
{
    auto *self = static_cast<WaylandPresentation *>(data);
    if (qstrcmp(interface, wl_output_interface.name) == 0) {
        // The registry's number is kept beside the proxy because a removal is announced by number
        // alone. Outputs plugged in later arrive here too, on the reading thread.
        self->m_outputs.emplace(
            static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, 1)),
            name);
        return;
    }
    if (self->m_presentation || qstrcmp(interface, wp_presentation_interface.name) != 0)
        return;
    static const wp_presentation_listener listener = {&WaylandPresentation::onClockId};
    self->m_presentation = static_cast<wp_presentation *>(
        wl_registry_bind(registry, name, &wp_presentation_interface, 1));
    wp_presentation_add_listener(self->m_presentation, &listener, self);
}

void WaylandPresentation::onGlobalRemove(void *data, wl_registry *, uint32_t name)
{
    auto &outputs = static_cast<WaylandPresentation *>(data)->m_outputs;
    const auto gone = std::find_if(outputs.begin(), outputs.end(),
                                   [name](const auto &output) { return output.second == name; });
    // Removals of other kinds of globals are announced as well, and match nothing here.
    if (gone == outputs.end())
        return;
    wl_output_destroy(gone->first);
    outputs.erase(gone);
}

void WaylandPresentation::onClockId(void *data, wp_presentation *, uint32_t clockId)
{
    static_cast<WaylandPresentation *>(data)->m_clockId = clockId;
}

void WaylandPresentation::onSyncOutput(void *data, struct wp_presentation_feedback *,
                                       wl_output *output)
{
    // Sent once for each binding of the output, Qt's among them; ours tell
    // which output it is.
    auto *pending = static_cast<Pending *>(data);
    const auto &outputs = pending->owner->m_outputs;
    // The number is stored, not the proxy, so it stays usable if the output is removed before the
    // frame is reported.
    if (const auto ours = outputs.find(output); ours != outputs.end())
        pending->syncOutput = ours->second;
}

void WaylandPresentation::onPresented(void *data, struct wp_presentation_feedback *,
                                      uint32_t secondsHigh, uint32_t secondsLow,
                                      uint32_t nanoseconds, uint32_t refresh, uint32_t sequenceHigh,
                                      uint32_t sequenceLow, uint32_t flags)
{
    auto *pending = static_cast<Pending *>(data);
    WaylandPresentation *self = pending->owner;
    FramePresentation report;
    // Read first, so the report's promptness is its own, not our handling's.
    if (self->m_clock)
        report.readClocksOnArrival(self->m_clocks, *self->m_clock);
    // KWin names no output; where there is one, the frame was on it.
    report.outputs = quint32(self->m_outputs.size());
    // An output named by the report wins. Otherwise a single output numbered 7 gives 7, while with
    // two outputs the answer is open and stays 0.
    report.output = pending->syncOutput != 0      ? pending->syncOutput
                    : self->m_outputs.size() == 1 ? self->m_outputs.begin()->second
                                                  : 0;
    report.clockId = self->m_clockId.value_or(0);
    // The protocol splits the seconds into two 32-bit halves: high 1 and low 2 make 4294967298.
    // Widening before the shift keeps the high half. Then 5 seconds and 250 nanoseconds become
    // 5000000250.
    const quint64 seconds = (quint64(secondsHigh) << 32) | secondsLow;
    report.presentedNs = qint64(seconds) * 1000000000 + nanoseconds;
    report.refreshNs = refresh;
    report.sequence = (quint64(sequenceHigh) << 32) | sequenceLow;
    report.flags = flags;
    const Frame frame = pending->frame;
    const quint64 request = pending->request;
    self->finish(pending);
    // Queued, so the signal is emitted on the thread this object lives in. Calls still waiting
    // when the object is destroyed are dropped with it.
    QMetaObject::invokeMethod(
        self, [self, frame, request, report] { Q_EMIT self->presented(frame, request, report); },
        Qt::QueuedConnection);
}

// The other way a request can end: the frame was never shown, so there is no time to pass on and
// no clock is read. The request number lets the receiver match it.
void WaylandPresentation::onDiscarded(void *data, struct wp_presentation_feedback *)
{
    auto *pending = static_cast<Pending *>(data);
    WaylandPresentation *self = pending->owner;
    const Frame frame = pending->frame;
    const quint64 request = pending->request;
    self->finish(pending);
    QMetaObject::invokeMethod(
        self, [self, frame, request] { Q_EMIT self->discarded(frame, request); },
        Qt::QueuedConnection);
}

} // namespace zask
