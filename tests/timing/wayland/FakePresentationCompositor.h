// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct wl_client;
struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_resource;
struct wl_surface;

namespace zask::test {

// A Wayland compositor inside the test's process, on a thread of its own,
// with one client connected to it over a socket pair: a surface, the
// presentation-time protocol on `clockId`, and `outputs` outputs, which the
// client binds as Qt does. Its reports go out when the test says.
class FakePresentationCompositor
{
public:
    FakePresentationCompositor(quint32 clockId, int outputs);
    ~FakePresentationCompositor();
    FakePresentationCompositor(const FakePresentationCompositor &) = delete;
    FakePresentationCompositor &operator=(const FakePresentationCompositor &) = delete;

    // The client's end, and a surface made on it.
    wl_display *display() const { return m_client; }
    wl_surface *surface() const { return m_surface; }

    struct Report
    {
        // On the announced clock.
        qint64 presentedNs = 0;
        quint32 refreshNs = 16666667;
        quint64 sequence = 0;
        quint32 flags = 0x7;
        // The output it was synchronized to, -1 for none named.
        int syncOutput = 0;
    };

    // Each takes the client's oldest request for a report not yet answered,
    // waiting for it to come in; false where none came.
    bool present(const Report &report);
    bool discard();

private:
    struct Output
    {
        FakePresentationCompositor *compositor;
        std::vector<wl_resource *> bindings;
    };

    // Runs `task` on the compositor's thread and waits for it.
    void onServer(const std::function<void()> &task);
    // The oldest request for a report, once one has come in.
    wl_resource *nextFeedback();
    void serve();

    static void bindCompositor(wl_client *client, void *data, uint32_t version, uint32_t id);
    static void bindPresentation(wl_client *client, void *data, uint32_t version, uint32_t id);
    static void bindOutput(wl_client *client, void *data, uint32_t version, uint32_t id);
    static void onFeedback(wl_client *client, wl_resource *presentation, wl_resource *surface,
                           uint32_t id);

    quint32 m_clockId;
    wl_display *m_server = nullptr;
    int m_taskFd = -1;
    std::thread m_thread;
    bool m_stopping = false;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    std::deque<wl_resource *> m_feedbacks;
    std::vector<std::unique_ptr<Output>> m_outputs;

    wl_display *m_client = nullptr;
    wl_registry *m_registry = nullptr;
    wl_compositor *m_compositor = nullptr;
    std::vector<wl_output *> m_clientOutputs;
    wl_surface *m_surface = nullptr;
};

} // namespace zask::test
