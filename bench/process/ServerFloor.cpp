// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The least shown − true reaction time any X client can reach on this X
// server, measured exactly as the outside benchmark measures the program: a
// bare Xlib client, no Qt and nothing of the program, runs as a process of its
// own and does only what the program does for a trial. A key press arms it;
// after a random delay of 2.000-4.990 s, woken by a timerfd, it queues the
// property change and, in the same flush, puts the target into its window
// through MIT-SHM from a window-sized image, as Qt does; the next press ends
// the reaction. Its shown time is what the program shows: the span between the
// X server's stamp of that press and its stamp of the property change, heard
// here beside the client. Its window, ground and target are the program's,
// taken off the screen from one trial of the real program first. This process
// presses the space bar through its own XTest connection 150-350 ms after it
// saw the target's centre turn yellow in the screen file.
//
//   bench_serverfloor <screen file> [trials] [--busy-core]

#include "OutsideTrials.h"
#include "ProgramUnderTest.h"
#include "ServerStamps.h"

#include "ProgramWindow.h"
#include "XTestKeyboard.h"
#include "XvfbFramebuffer.h"
#include "bench/common/MonotonicClock.h"
#include "bench/common/PixelWatcher.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"
#include "outside/OutsideContract.h"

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

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zask::bench;
using zask::test::ProgramWindow;
using zask::test::XTestKeyboard;
using zask::test::XvfbFramebuffer;

namespace {

// The program's window as it looks with its target up, and where the target
// lies in it.
struct ProgramLook
{
    ProgramWindow window;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row
    std::uint32_t ground = 0;
    int targetX = 0, targetY = 0, targetWidth = 0, targetHeight = 0;
};

// One trial of the real program, read off the screen.
ProgramLook learnProgramLook(const XvfbFramebuffer &screen, XTestKeyboard &keyboard)
{
    const int centreX = screen.width() / 2, centreY = screen.height() / 2;
    const PixelWatcher centre(screen, centreX, centreY);
    keyboard.movePointerTo(centreX - PixelWatcher::PointerOffTarget, centreY);
    const std::uint32_t emptyScreen = centre.current();
    ProgramUnderTest zask(ZASK_EXECUTABLE);
    const std::optional<ProgramWindow> window = zask.waitForXWindow();
    zask.waitForWindow(
        [&] { return centre.waitFor([&](std::uint32_t rgb) { return rgb != emptyScreen; }, 0); },
        [&] {
            char seen[80];
            std::snprintf(seen, sizeof seen, "the screen's centre still #%06x, as with no window",
                          centre.current());
            return std::string(seen);
        });
    // Past its first frames.
    sleepForNs(Second);
    ProgramLook look;
    look.window = *window;
    look.ground = centre.current();
    keyboard.press(XK_space);
    keyboard.release(XK_space);
    if (!centre.waitFor(PixelWatcher::isTargetYellow, 6 * Second))
        throw std::runtime_error("the program's target never came up");
    sleepForNs(200 * Millisecond);
    // The target: what differs from the ground along the lines through the
    // screen's centre, which lies inside it.
    int left = centreX, right = centreX, top = centreY, bottom = centreY;
    while (left > 0 && screen.pixel(left - 1, centreY) != look.ground)
        --left;
    while (right + 1 < screen.width() && screen.pixel(right + 1, centreY) != look.ground)
        ++right;
    while (top > 0 && screen.pixel(centreX, top - 1) != look.ground)
        --top;
    while (bottom + 1 < screen.height() && screen.pixel(centreX, bottom + 1) != look.ground)
        ++bottom;
    look.targetX = left - window->x;
    look.targetY = top - window->y;
    look.targetWidth = right - left + 1;
    look.targetHeight = bottom - top + 1;
    if (look.targetX <= 0 || look.targetY <= 0 ||
        look.targetX + look.targetWidth >= window->width ||
        look.targetY + look.targetHeight >= window->height)
        throw std::runtime_error("the target does not lie inside the program's window");
    look.pixels.reserve(std::size_t(window->width) * window->height);
    for (int y = 0; y < window->height; ++y) {
        for (int x = 0; x < window->width; ++x)
            look.pixels.push_back(screen.pixel(window->x + x, window->y + y));
    }
    keyboard.press(XK_space);
    keyboard.release(XK_space);
    zask.process().end();
    std::fprintf(stderr,
                 "server floor: the program's window %dx%d at %d,%d, ground #%06x, target %dx%d "
                 "at %d,%d in it\n",
                 window->width, window->height, window->x, window->y, look.ground, look.targetWidth,
                 look.targetHeight, look.targetX, look.targetY);
    return look;
}

// The client: everything below runs in the child process and returns only
// when the parent ends it.
class BareTrialClient
{
public:
    // Tells the parent its window's id on `readyPipe` once it is mapped.
    BareTrialClient(const ProgramLook &look, int readyPipe) : m_look(look)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            fail("cannot open the X display");
        if (!XShmQueryExtension(m_display))
            fail("the X server has no MIT-SHM");
        const int screen = DefaultScreen(m_display);
        const ProgramWindow &window = m_look.window;
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), window.x, window.y,
                                       window.width, window.height, 0, 0, look.ground);
        m_atom = XInternAtom(m_display, zask::outside::DrawingStampProperty, False);
        XSelectInput(m_display, m_window, KeyPressMask);
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
        createImage(screen);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        const unsigned long id = m_window;
        if (::write(readyPipe, &id, sizeof id) != sizeof id)
            fail("cannot tell the parent its window");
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
                    XClearArea(m_display, m_window, m_look.targetX, m_look.targetY,
                               m_look.targetWidth, m_look.targetHeight, False);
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
                    XShmPutImage(m_display, m_window, m_gc, m_image, m_look.targetX, m_look.targetY,
                                 m_look.targetX, m_look.targetY, m_look.targetWidth,
                                 m_look.targetHeight, False);
                    XFlush(m_display);
                }
            }
        }
    }

private:
    [[noreturn]] static void fail(const char *what)
    {
        std::fprintf(stderr, "server floor, bare client: %s (%s)\n", what, std::strerror(errno));
        std::_Exit(3);
    }

    void createImage(int screen)
    {
        const int width = m_look.window.width, height = m_look.window.height;
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen),
                                  DefaultDepth(m_display, screen), ZPixmap, nullptr, &m_shm, width,
                                  height);
        if (!m_image)
            fail("cannot make the shared image");
        m_shm.shmid =
            ::shmget(IPC_PRIVATE, std::size_t(m_image->bytes_per_line) * height, IPC_CREAT | 0600);
        m_shm.shmaddr = m_image->data = static_cast<char *>(::shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        XShmAttach(m_display, &m_shm);
        XSync(m_display, False);
        ::shmctl(m_shm.shmid, IPC_RMID, nullptr);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                XPutPixel(m_image, x, y, m_look.pixels[std::size_t(y) * width + x]);
        }
    }

    const ProgramLook &m_look;
    Display *m_display = nullptr;
    Window m_window = 0;
    Atom m_atom = None;
    GC m_gc = nullptr;
    XShmSegmentInfo m_shm{};
    XImage *m_image = nullptr;
    int m_timer = -1;
};

// The client as a process of its own; ended and reaped with this object.
class ClientProcess
{
public:
    explicit ClientProcess(const ProgramLook &look)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            throw std::runtime_error("cannot make a pipe");
        m_pid = ::fork();
        if (m_pid < 0)
            throw std::runtime_error("cannot fork the client");
        if (m_pid == 0) {
            ::close(ready[0]);
            BareTrialClient(look, ready[1]).run();
        }
        ::close(ready[1]);
        if (::read(ready[0], &m_window, sizeof m_window) != sizeof m_window) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
            throw std::runtime_error("the bare client did not come up (wait status " +
                                     std::to_string(status) + ")");
        }
        ::close(ready[0]);
    }
    ~ClientProcess()
    {
        if (m_pid <= 0)
            return;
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
    const XvfbFramebuffer screen(argv[1]);
    // Its connection stays open across the fork, and the client never
    // touches it: with no client left once the program has gone, an X
    // server without -noreset resets just as the bare client connects.
    XTestKeyboard keyboard;
    const ProgramLook look = learnProgramLook(screen, keyboard);
    ClientProcess client(look);
    const PixelWatcher centre(screen, screen.width() / 2, screen.height() / 2);
    keyboard.movePointerTo(screen.width() / 2 - PixelWatcher::PointerOffTarget,
                           screen.height() / 2);
    ServerStamps stamps(client.window());
    sleepForNs(Second / 2);

    const OutsideTrials trials("server floor", centre, keyboard, stamps);
    const OutsideTrials::Run run = trials.run(*arguments);
    std::vector<std::optional<int>> shown;
    for (const OutsideTrials::Trial &trial : run.trials) {
        if (trial.stamps.press && trial.stamps.drawing)
            shown.push_back(int(*trial.stamps.press - *trial.stamps.drawing));
        else
            shown.push_back(std::nullopt);
    }
    const OutsideTrials::Result result = trials.evaluate(run, shown);

    const std::string load = arguments->busyCore ? ", one core kept busy" : "";
    OutsideTrials::Rows rows;
    rows.measure = "Floor, bare X client: shown − true reaction time" + load;
    rows.target = "(for scale)";
    rows.inputMeasure = "  of it, input: XTest press flushed → the press's server stamp" + load;
    rows.displayMeasure = "  of it, display: the drawing's server stamp → yellow seen" + load;
    OutsideTrials::printRows(result, rows);
    return OutsideTrials::exitCode(run, result, *arguments);
}
