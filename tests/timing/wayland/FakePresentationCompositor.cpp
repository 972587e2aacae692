// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FakePresentationCompositor.h"

#include "presentation-time-server-protocol.h"

#include <wayland-client.h>
#include <wayland-server.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zask::test {

namespace {

// The surface is only asked about: nothing is ever drawn on it.
const struct wl_surface_interface *surfaceRequests()
{
    // Built once, on first use. The braces start every handler at null and two are then set by
    // name, so a client may send this surface nothing but destroy and commit: libwayland aborts on
    // a request whose handler is null.
    static const struct wl_surface_interface requests = [] {
        struct wl_surface_interface r
        {
        };
        r.destroy = [](wl_client *, wl_resource *resource) {
            wl_resource_destroy(resource);
        };
        // A commit is accepted and changes nothing, so it never answers a feedback; present() and
        // discard() do that.
        r.commit = [](wl_client *, wl_resource *) {
        };
        return r;
    }();
    return &requests;
}

} // namespace

// The server's globals, task descriptor and client are all set up before the thread starts,
// because libwayland's server side is not made for use from two threads at once. From then on the
// test's thread reaches it through onServer().
FakePresentationCompositor::FakePresentationCompositor(quint32 clockId, int outputs)
    : m_clockId(clockId)
{
    m_server = wl_display_create();
    wl_global_create(m_server, &wl_compositor_interface, 1, this, &bindCompositor);
    wl_global_create(m_server, &wp_presentation_interface, 1, this, &bindPresentation);
    for (int i = 0; i < outputs; ++i) {
        // Held by pointer because the global keeps the address as its data, and the vector may
        // move its elements as it grows.
        m_outputs.push_back(std::make_unique<Output>(Output{this, {}}));
        wl_global_create(m_server, &wl_output_interface, 1, m_outputs.back().get(), &bindOutput);
    }
    m_taskFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wl_event_loop_add_fd(
        wl_display_get_event_loop(m_server), m_taskFd, WL_EVENT_READABLE,
        [](int fd, uint32_t, void *data) {
            uint64_t count = 0;
            // The descriptor does not block, so the read fails once the count is cleared and the
            // loop ends. Several writes may merge into one wake-up, which is why the whole queue
            // is run below, not one task.
            while (read(fd, &count, sizeof count) > 0) {
            }
            auto *self = static_cast<FakePresentationCompositor *>(data);
            std::unique_lock lock(self->m_mutex);
            while (!self->m_tasks.empty()) {
                const std::function<void()> task = std::move(self->m_tasks.front());
                self->m_tasks.pop_front();
                // The task must run unlocked: it locks the same mutex to mark itself done, and so
                // does a feedback's destroy handler when the task destroys one.
                lock.unlock();
                task();
                lock.lock();
            }
            return 0;
        },
        this);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("no socket pair for the fake compositor");
    wl_client_create(m_server, ends[0]);
    m_thread = std::thread([this] { serve(); });

    m_client = wl_display_connect_to_fd(ends[1]);
    static const wl_registry_listener globals = {
        [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t) {
            auto *self = static_cast<FakePresentationCompositor *>(data);
            if (std::strcmp(interface, wl_compositor_interface.name) == 0)
                self->m_compositor = static_cast<wl_compositor *>(
                    wl_registry_bind(registry, name, &wl_compositor_interface, 1));
            if (std::strcmp(interface, wl_output_interface.name) == 0)
                self->m_clientOutputs.push_back(static_cast<wl_output *>(
                    wl_registry_bind(registry, name, &wl_output_interface, 1)));
        },
        [](void *, wl_registry *, uint32_t) {
        }};
    m_registry = wl_display_get_registry(m_client);
    wl_registry_add_listener(m_registry, &globals, this);
    // The listener runs inside this call, on this thread, so m_compositor is set before the next
    // line uses it. The second round trip makes sure the server has handled the surface and output
    // requests before the constructor returns.
    wl_display_roundtrip(m_client);
    m_surface = wl_compositor_create_surface(m_compositor);
    wl_display_roundtrip(m_client);
}

FakePresentationCompositor::~FakePresentationCompositor()
{
    // The client's proxies go before their connection, so anything else using display() or
    // surface() must already be gone.
    wl_surface_destroy(m_surface);
    for (wl_output *output : m_clientOutputs)
        wl_output_destroy(output);
    wl_compositor_destroy(m_compositor);
    wl_registry_destroy(m_registry);
    wl_display_disconnect(m_client);
    // Set as a task, so the flag is read and written on one thread, and the task also wakes a loop
    // that would otherwise wait without limit.
    onServer([this] { m_stopping = true; });
    m_thread.join();
    wl_display_destroy(m_server);
    close(m_taskFd);
}

void FakePresentationCompositor::serve()
{
    wl_event_loop *loop = wl_display_get_event_loop(m_server);
    while (!m_stopping) {
        wl_event_loop_dispatch(loop, -1);
        // Events sent by a task sit in the client's buffer until this flush, so present() may
        // return before its report has reached the socket.
        wl_display_flush_clients(m_server);
    }
}

// Must not be called from the compositor's thread, which would then wait for itself. The queued
// lambda refers to this call's stack, which stays valid because the wait ends only once `done` is
// set.
void FakePresentationCompositor::onServer(const std::function<void()> &task)
{
    bool done = false;
    std::unique_lock lock(m_mutex);
    m_tasks.push_back([this, &task, &done] {
        task();
        const std::lock_guard doneLock(m_mutex);
        done = true;
        m_changed.notify_all();
    });
    const uint64_t one = 1;
    if (write(m_taskFd, &one, sizeof one) < 0)
        throw std::runtime_error("the fake compositor's thread cannot be woken");
    m_changed.wait(lock, [&done] { return done; });
}

wl_resource *FakePresentationCompositor::nextFeedback()
{
    // As Qt does after its commit.
    wl_display_flush(m_client);
    std::unique_lock lock(m_mutex);
    // The condition is shared with onServer(), so the predicate tells the wake-ups apart. After
    // ten seconds without a request the result is null, and the callers return false.
    if (!m_changed.wait_for(lock, std::chrono::seconds(10),
                            [this] { return !m_feedbacks.empty(); }))
        return nullptr;
    wl_resource *feedback = m_feedbacks.front();
    m_feedbacks.pop_front();
    return feedback;
}

bool FakePresentationCompositor::present(const Report &report)
{
    wl_resource *feedback = nextFeedback();
    if (!feedback)
        return false;
    onServer([&] {
        if (report.syncOutput >= 0) {
            // Sent once for each time the client bound the output, and before the presented event,
            // which ends the feedback. With -1 no output is named.
            for (wl_resource *binding : m_outputs.at(std::size_t(report.syncOutput))->bindings)
                wp_presentation_feedback_send_sync_output(feedback, binding);
        }
        // The protocol carries seconds as two 32-bit halves plus nanoseconds: 12500400000 ns goes
        // out as 0, 12 and 500400000. The time must not be negative.
        const auto seconds = quint64(report.presentedNs / 1000000000);
        wp_presentation_feedback_send_presented(
            feedback, uint32_t(seconds >> 32), uint32_t(seconds),
            uint32_t(report.presentedNs % 1000000000), report.refreshNs,
            uint32_t(report.sequence >> 32), uint32_t(report.sequence), report.flags);
        // The feedback already left the queue in nextFeedback(), so its destroy handler finds
        // nothing to erase.
        wl_resource_destroy(feedback);
    });
    return true;
}

bool FakePresentationCompositor::discard()
{
    wl_resource *feedback = nextFeedback();
    if (!feedback)
        return false;
    onServer([feedback] {
        wp_presentation_feedback_send_discarded(feedback);
        wl_resource_destroy(feedback);
    });
    return true;
}

void FakePresentationCompositor::bindCompositor(wl_client *client, void *, uint32_t version,
                                                uint32_t id)
{
    static const struct wl_compositor_interface requests = {
        [](wl_client *client, wl_resource *compositor, uint32_t id) {
            wl_resource *surface = wl_resource_create(client, &wl_surface_interface,
                                                      wl_resource_get_version(compositor), id);
            wl_resource_set_implementation(surface, surfaceRequests(), nullptr, nullptr);
        },
        nullptr};
    wl_resource *compositor =
        wl_resource_create(client, &wl_compositor_interface, int(version), id);
    wl_resource_set_implementation(compositor, &requests, nullptr, nullptr);
}

void FakePresentationCompositor::bindPresentation(wl_client *client, void *data, uint32_t version,
                                                  uint32_t id)
{
    auto *self = static_cast<FakePresentationCompositor *>(data);
    static const struct wp_presentation_interface requests = {
        [](wl_client *, wl_resource *presentation) { wl_resource_destroy(presentation); },
        &FakePresentationCompositor::onFeedback};
    wl_resource *presentation =
        wl_resource_create(client, &wp_presentation_interface, int(version), id);
    wl_resource_set_implementation(presentation, &requests, self, nullptr);
    // Sent at once on binding, so the client knows which clock the reports' times are on before
    // any arrives.
    wp_presentation_send_clock_id(presentation, self->m_clockId);
}

void FakePresentationCompositor::onFeedback(wl_client *client, wl_resource *presentation,
                                            wl_resource *, uint32_t id)
{
    auto *self = static_cast<FakePresentationCompositor *>(wl_resource_get_user_data(presentation));
    wl_resource *feedback = wl_resource_create(client, &wp_presentation_feedback_interface, 1, id);
    // Gone with its client, unanswered.
    wl_resource_set_implementation(feedback, nullptr, self, [](wl_resource *resource) {
        auto *self = static_cast<FakePresentationCompositor *>(wl_resource_get_user_data(resource));
        const std::lock_guard lock(self->m_mutex);
        // Keeps nextFeedback() from handing out a freed resource when the client goes with
        // requests still waiting.
        std::erase(self->m_feedbacks, resource);
    });
    const std::lock_guard lock(self->m_mutex);
    self->m_feedbacks.push_back(feedback);
    self->m_changed.notify_all();
}

void FakePresentationCompositor::bindOutput(wl_client *client, void *data, uint32_t version,
                                            uint32_t id)
{
    auto *output = static_cast<Output *>(data);
    wl_resource *binding = wl_resource_create(client, &wl_output_interface, int(version), id);
    // No lock is needed: binding, unbinding and the sending in present() all run on the
    // compositor's thread.
    output->bindings.push_back(binding);
    wl_resource_set_implementation(binding, nullptr, output, [](wl_resource *resource) {
        auto &bindings = static_cast<Output *>(wl_resource_get_user_data(resource))->bindings;
        std::erase(bindings, resource);
    });
}

} // namespace zask::test
