// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/SystemClocks.h"
#include "timing/FramePresentation.h"

#include <QObject>

#include <cstdint>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QWidget;
struct wl_display;
struct wl_event_queue;
struct wl_output;
struct wl_registry;
struct wl_surface;
struct wp_presentation;
struct wp_presentation_feedback;

namespace zask {

// Asks a Wayland compositor when what the window commits next turns to light
// (the presentation-time protocol). The request goes out on Qt's connection
// just before Qt's own commit of the drawing and so rides on it. Qt reads
// the connection on a thread of its own; the reports come in on an event
// queue and a reading thread of ours, the clocks are read there as each one
// arrives, and the report is handed to the window's thread.
//
// Each report says which of the compositor's outputs its frame was on, and
// how many outputs there were as it came: the window may be on any of them.
//
// Where the window is not on Wayland, or the compositor does not offer the
// protocol (KWin 5.27), nothing is asked and nothing comes.
class WaylandPresentation : public QObject
{
    Q_OBJECT

public:
    enum class Frame
    {
        // A frame before the target's, to hold the target's report against.
        Earlier,
        // The commit that draws the target.
        Target,
        // The commit after it. Where the target's own was discarded, this
        // one may show the target first, or a commit of Qt's between may
        // have: its report is told, never taken for the target's.
        AfterTarget
    };

    // On Qt's connection, for the window's surface, on the system's clocks.
    explicit WaylandPresentation(QWidget &window);
    // On a connection of the caller's, for the surface `surface` gives at
    // each request, with `clocks` read as each report comes in; they must
    // outlive this.
    WaylandPresentation(wl_display *display, std::function<wl_surface *()> surface,
                        SystemClocks &clocks);
    ~WaylandPresentation() override;

    // The clock the compositor reports on, where it offers reports at all.
    std::optional<quint32> clockId() const;

    // Asks for the report on the next commit; returns the request's number,
    // 0 where nothing was asked. Call it just before the drawing.
    quint64 request(Frame frame);

Q_SIGNALS:
    void presented(zask::WaylandPresentation::Frame frame, quint64 request,
                   const zask::FramePresentation &presentation);
    void discarded(zask::WaylandPresentation::Frame frame, quint64 request);

private:
    struct Pending
    {
        WaylandPresentation *owner;
        Frame frame;
        quint64 request;
        wp_presentation_feedback *feedback;
        // The compositor's name of the output the frame was synchronized
        // to, 0 until the report names one of ours.
        uint32_t syncOutput = 0;
    };

    void setUp(wl_display *display);
    void readReports();
    void finish(Pending *pending);

    // The protocol's listeners, called on the reading thread (the clock's
    // and the registry's while setting up, on the window's).
    static void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                         uint32_t version);
    static void onGlobalRemove(void *data, wl_registry *registry, uint32_t name);
    static void onClockId(void *data, wp_presentation *presentation, uint32_t clockId);
    static void onSyncOutput(void *data, wp_presentation_feedback *feedback, wl_output *output);
    static void onPresented(void *data, wp_presentation_feedback *feedback, uint32_t secondsHigh,
                            uint32_t secondsLow, uint32_t nanoseconds, uint32_t refresh,
                            uint32_t sequenceHigh, uint32_t sequenceLow, uint32_t flags);
    static void onDiscarded(void *data, wp_presentation_feedback *feedback);

    std::function<wl_surface *()> m_surface;
    PosixSystemClocks m_systemClocks;
    SystemClocks &m_clocks;
    wl_display *m_display = nullptr;
    wl_event_queue *m_queue = nullptr;
    // Qt's display, its requests' replies sent to our queue.
    wl_display *m_displayOnQueue = nullptr;
    // Kept on our queue: outputs come and go.
    wl_registry *m_registry = nullptr;
    wp_presentation *m_presentation = nullptr;
    std::optional<quint32> m_clockId;
    std::optional<SystemClock> m_clock;
    // The compositor's outputs, bound on our queue so that reports name
    // them to us, with the compositor's names; touched on the reading
    // thread once it runs.
    std::map<wl_output *, uint32_t> m_outputs;
    int m_wakeFd = -1;
    std::thread m_reader;
    std::mutex m_pendingMutex;
    std::vector<Pending *> m_pending;
    quint64 m_lastRequest = 0;
};

} // namespace zask
