// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The least shown − true reaction time any X client can reach on this X
// server, measured exactly as the outside benchmark measures the program: a
// bare Xlib client, no Qt and nothing of the program, runs as a process of its
// own and does only what the program does for a trial. A key press arms it;
// after a random delay of 2.000-4.990 s, woken by a timerfd, it queues the
// property change and, in the same flush, puts a pre-drawn 249-pixel disc into
// its window through MIT-SHM; the next press ends the reaction. Its shown time
// is what the program shows: the span between the X server's stamp of that
// press and its stamp of the property change, heard here beside the client.
// This process presses the space bar through its own XTest connection
// 150-350 ms after it saw the disc's centre turn yellow in the screen file.
//
//   bench_serverfloor <screen file> [trials] [--busy-core]

#include "OutsideTrials.h"
#include "ServerStamps.h"

#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

using namespace zask::bench;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

namespace {

// The program's window and target.
constexpr int WindowWidth = 696;
constexpr int WindowHeight = 480;
constexpr int Diameter = 249;
constexpr unsigned long Ground = 0x3060a0;
constexpr unsigned long Yellow = 0xffff00;

// The client: everything below runs in the child process and returns only
// when the parent ends it.
class BareTrialClient
{
public:
    // Tells the parent its window's id on `readyPipe` once it is mapped.
    explicit BareTrialClient(int readyPipe)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display || !XShmQueryExtension(m_display))
            std::_Exit(3);
        const int screen = DefaultScreen(m_display);
        // The disc's centre on the screen's centre, where it is watched.
        const int left = (DisplayWidth(m_display, screen) - WindowWidth) / 2;
        const int top = (DisplayHeight(m_display, screen) - WindowHeight) / 2;
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), left, top,
                                       WindowWidth, WindowHeight, 0, 0, Ground);
        m_atom = XInternAtom(m_display, ServerStamps::DrawingStampProperty, False);
        XSelectInput(m_display, m_window, KeyPressMask);
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
        createImage(screen);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        const unsigned long id = m_window;
        if (::write(readyPipe, &id, sizeof id) != sizeof id)
            std::_Exit(3);
        ::close(readyPipe);
        m_timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    }

    [[noreturn]] void run()
    {
        std::mt19937 random(20261217);
        std::uniform_int_distribution<int> step(0, 299);
        bool armed = false, shown = false;
        pollfd watched[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_timer, POLLIN, 0}};
        for (;;) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != KeyPress)
                    continue;
                if (!armed) {
                    armed = true;
                    shown = false;
                    XClearArea(m_display, m_window, m_discX, m_discY, Diameter, Diameter, False);
                    XFlush(m_display);
                    itimerspec delay{};
                    const int ms = 2000 + 10 * step(random);
                    delay.it_value.tv_sec = ms / 1000;
                    delay.it_value.tv_nsec = long(ms % 1000) * Millisecond;
                    ::timerfd_settime(m_timer, 0, &delay, nullptr);
                } else if (shown) {
                    armed = false;
                }
            }
            ::poll(watched, 2, -1);
            if (watched[1].revents & POLLIN) {
                std::uint64_t expiries = 0;
                if (::read(m_timer, &expiries, sizeof expiries) > 0 && armed && !shown) {
                    shown = true;
                    // What the program sends: the stamp first, then the drawing.
                    XChangeProperty(m_display, m_window, m_atom, XA_INTEGER, 32, PropModeReplace,
                                    nullptr, 0);
                    XShmPutImage(m_display, m_window, m_gc, m_image, m_discX, m_discY, m_discX,
                                 m_discY, Diameter, Diameter, False);
                    XFlush(m_display);
                }
            }
        }
    }

private:
    void createImage(int screen)
    {
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen),
                                  DefaultDepth(m_display, screen), ZPixmap, nullptr, &m_shm,
                                  WindowWidth, WindowHeight);
        if (!m_image)
            std::_Exit(3);
        m_shm.shmid = ::shmget(IPC_PRIVATE, std::size_t(m_image->bytes_per_line) * WindowHeight,
                               IPC_CREAT | 0600);
        m_shm.shmaddr = m_image->data = static_cast<char *>(::shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        XShmAttach(m_display, &m_shm);
        XSync(m_display, False);
        ::shmctl(m_shm.shmid, IPC_RMID, nullptr);
        m_discX = WindowWidth / 2 - Diameter / 2;
        m_discY = WindowHeight / 2 - Diameter / 2;
        const double radius = Diameter / 2.0;
        for (int y = 0; y < WindowHeight; ++y) {
            for (int x = 0; x < WindowWidth; ++x) {
                const double dx = x - m_discX - radius + 0.5, dy = y - m_discY - radius + 0.5;
                const double distance = std::sqrt(dx * dx + dy * dy);
                XPutPixel(m_image, x, y,
                          distance <= radius - 1 ? Yellow
                          : distance <= radius   ? 0
                                                 : Ground);
            }
        }
    }

    Display *m_display = nullptr;
    Window m_window = 0;
    Atom m_atom = None;
    GC m_gc = nullptr;
    XShmSegmentInfo m_shm{};
    XImage *m_image = nullptr;
    int m_discX = 0;
    int m_discY = 0;
    int m_timer = -1;
};

// The client as a process of its own; ended and reaped with this object.
class ClientProcess
{
public:
    ClientProcess()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            throw std::runtime_error("cannot make a pipe");
        m_pid = ::fork();
        if (m_pid < 0)
            throw std::runtime_error("cannot fork the client");
        if (m_pid == 0) {
            ::close(ready[0]);
            BareTrialClient(ready[1]).run();
        }
        ::close(ready[1]);
        if (::read(ready[0], &m_window, sizeof m_window) != sizeof m_window)
            throw std::runtime_error("the bare client did not come up");
        ::close(ready[0]);
    }
    ~ClientProcess()
    {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    ClientProcess(const ClientProcess &) = delete;
    ClientProcess &operator=(const ClientProcess &) = delete;

    unsigned long window() const { return m_window; }

private:
    pid_t m_pid = -1;
    unsigned long m_window = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    const std::optional<OutsideTrials::Arguments> arguments = OutsideTrials::parse(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "usage: %s <Xvfb screen file> [trials] [--busy-core]\n", argv[0]);
        return 2;
    }
    // Forked before this process opens any connection of its own.
    ClientProcess client;
    const XvfbFramebuffer screen(argv[1]);
    const PixelWatcher centre(screen, screen.width() / 2, screen.height() / 2);
    XTestKeyboard keyboard;
    keyboard.movePointerTo(screen.width() / 2 - PixelWatcher::PointerOffTarget,
                           screen.height() / 2);
    ServerStamps stamps(client.window());
    sleepForNs(Second / 2);

    const OutsideTrials trials("server floor", centre, keyboard, stamps);
    const OutsideTrials::Result result =
        trials.run(*arguments, [](const ServerStamps::Heard &heard) -> std::optional<int> {
            if (!heard.press || !heard.drawing)
                return std::nullopt;
            return int(*heard.press - *heard.drawing);
        });

    const std::string load = arguments->busyCore ? ", one core kept busy" : "";
    ResultRow{"Floor, bare X client: shown − true reaction time" + load,
              formatMs(result.shownMinusTrue.median()),
              formatMs(result.distance.percentile(0.95)) + " (p95 of |shown − true|), " +
                  formatMs(result.distance.maximum()) + " (max)",
              "(for scale)",
              OutsideTrials::howTaken(result, arguments->busyCore) +
                  "; no Qt and nothing of the program: an Xlib client of its own woken by a "
                  "timerfd queues the property change and puts a pre-drawn 249-pixel disc "
                  "through MIT-SHM in one flush, and its shown time is the span of the server's "
                  "two stamps"}
        .print();
    OutsideTrials::printServerParts(result, load);
    return OutsideTrials::exitCode(result, *arguments);
}
