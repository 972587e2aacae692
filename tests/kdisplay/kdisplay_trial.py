#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Trials of the real program on a kernel display, in the kernel-display guest.

Runs as root beside the session's compositor (tests/kdisplay/session.sh),
which drives vkms through its DRM backend. The program as built in the
Debian 13 root runs as the session's user; presses come from a uinput
keyboard, each one's CLOCK_MONOTONIC time read just before it is written.

The truth is the kernel's, traced on CLOCK_MONOTONIC: vkms composes each
frame from the planes of the last commit flushed before that vblank's
handler ran, so the circle's onset is the first vblank handled after the
flush of the commit that put the circle's framebuffer on the CRTC. That
commit is bracketed by reading which framebuffer the CRTC has, a few ms
apart. vkms's CRCs cannot say it under emulation: their worker reads the
buffer late, often after the compositor has drawn the next frames into it,
so they are only logged, where they were made in time.

Each trial holds, against that onset:
- the program's start tick is never after it;
- where the program took the compositor's report of the target, its start
  tick lies in the onset's millisecond;
- the report's own tick, taken or refused, lies in the onset's millisecond.
"""

import argparse
import ctypes
import fcntl
import mmap
import os
import pwd
import random
import re
import struct
import subprocess
import sys
import threading
import time

import evdev
import numpy
from evdev import ecodes

CARD = "/dev/dri/card0"
CRC_DIR = "/sys/kernel/debug/dri/0/crtc-0/crc"
PROGRAM = "/src/zask/build/window/zask"
PREFIX = "zask.timing: "
REACTION = re.compile(r"^zask\.timing: reaction: start tick (\d+), stop tick (\d+)$")
REPORT = re.compile(
    r"^zask\.timing: presentation of the target: flags 0x([0-9a-f]+), (taken|refused): "
    r"(.*); its tick (\d+), reported (-?\d+) us after it$"
)
YELLOW = 0xFFFF00
# More yellow pixels than the armed screen has, in the rows and columns
# looked at: far fewer than any part of the circle that a frame can show.
CIRCLE_PIXELS = 20


class TrialFailure(Exception):
    pass


class Unresolved(Exception):
    """A trial whose onset the trace cannot fix to one frame: made again."""


def log(text):
    print(f"kdisplay: {text}", flush=True)


def monotonic_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def ioc(direction, number, size):
    return (direction << 30) | (size << 16) | (ord("d") << 8) | number


IOWR = 3
IOW = 1
WAIT_VBLANK = ioc(IOWR, 0x3A, 24)
GEM_CLOSE = ioc(IOW, 0x09, 8)
DROP_MASTER = ioc(0, 0x1F, 0)
MODE_GETRESOURCES = ioc(IOWR, 0xA0, 64)
MODE_GETCRTC = ioc(IOWR, 0xA1, 104)
MODE_GETFB = ioc(IOWR, 0xAD, 28)
MODE_MAP_DUMB = ioc(IOWR, 0xB3, 16)
VBLANK_RELATIVE = 0x1


class Card:
    """The DRM device, as a reader that is no master: vblanks and scanout."""

    def __init__(self):
        # Opened once the compositor holds the device: the first to open a
        # card without a master becomes its master, and then the compositor
        # cannot commit. Where that happened anyway, the master goes.
        self.fd = os.open(CARD, os.O_RDWR | os.O_CLOEXEC)
        try:
            fcntl.ioctl(self.fd, DROP_MASTER)
        except OSError:
            pass
        self.lock = threading.Lock()

    def vblank(self, after):
        """The vblank `after` retraces from now (0: the last one): its count and time in ns."""
        buffer = bytearray(24)
        struct.pack_into("II", buffer, 0, VBLANK_RELATIVE, after)
        fcntl.ioctl(self.fd, WAIT_VBLANK, buffer)
        _, sequence, seconds, microseconds = struct.unpack("IIqq", buffer)
        return sequence, (seconds * 1000000 + microseconds) * 1000

    def crtc_id(self):
        buffer = bytearray(64)
        fcntl.ioctl(self.fd, MODE_GETRESOURCES, buffer)
        counts = struct.unpack_from("IIII", buffer, 32)
        crtcs = (ctypes.c_uint32 * max(1, counts[1]))()
        request = bytearray(struct.pack("QQQQIIII", 0, ctypes.addressof(crtcs), 0, 0, 0,
                                        counts[1], 0, 0)) + bytearray(16)
        fcntl.ioctl(self.fd, MODE_GETRESOURCES, request)
        return crtcs[0]

    def fb_id(self, crtc):
        """The framebuffer the CRTC has as its commit left it (swapped at the commit, before the flush)."""
        with self.lock:
            buffer = bytearray(104)
            struct.pack_into("I", buffer, 12, crtc)
            fcntl.ioctl(self.fd, MODE_GETCRTC, buffer)
            return struct.unpack_from("I", buffer, 16)[0]

    def pixels(self, fb_id, look):
        """What `look` makes of a framebuffer's pixels, as rows of 32-bit
        words (pitch // 4 of them), and its width. Compositors on vkms use
        linear XRGB8888 dumb buffers, which root may map."""
        with self.lock:
            fb = bytearray(struct.pack("IIIIIII", fb_id, 0, 0, 0, 0, 0, 0))
            fcntl.ioctl(self.fd, MODE_GETFB, fb)
            _, width, height, pitch, _, _, handle = struct.unpack("IIIIIII", fb)
            if handle == 0:
                raise TrialFailure("the scanned-out framebuffer has no handle for root")
            try:
                dumb = bytearray(struct.pack("IIQ", handle, 0, 0))
                fcntl.ioctl(self.fd, MODE_MAP_DUMB, dumb)
                with mmap.mmap(self.fd, pitch * height, mmap.MAP_SHARED, mmap.PROT_READ,
                               offset=struct.unpack("IIQ", dumb)[2]) as mapped:
                    rows = numpy.frombuffer(mapped, dtype=numpy.uint32).reshape(height, pitch // 4)
                    try:
                        return look(rows, width)
                    finally:
                        del rows
            finally:
                fcntl.ioctl(self.fd, GEM_CLOSE, bytearray(struct.pack("II", handle, 0)))

    def content(self, fb_id):
        """A framebuffer's content: its yellow pixels and a checksum, in every
        fourth row and every other column, which any part of the circle spans."""
        def look(rows, width):
            seen = rows[::4, :width:2] & 0xFFFFFF
            return int(numpy.count_nonzero(seen == YELLOW)), int(seen.sum(dtype=numpy.uint64))

        return self.pixels(fb_id, look)


TRACING = "/sys/kernel/tracing"
TRACE_LINE = re.compile(r"\s(\d+)\.(\d{6}): (\w+): (.*)$")


class KernelTrace:
    """The kernel's own record, on CLOCK_MONOTONIC: when each commit's swap
    of states was entered and returned (inside it the CRTC takes the
    commit's framebuffer), each commit's flush into vkms (from then on the vblank handler composes the
    new planes), each vblank with its count, and when each frame's CRC was
    made."""

    def __init__(self):
        if not os.path.exists(f"{TRACING}/trace_pipe"):
            subprocess.run(["mount", "-t", "tracefs", "tracefs", TRACING], check=True)
        self.write("tracing_on", "0")
        self.write("trace_clock", "mono")
        self.write("buffer_size_kb", "8192")
        self.write("kprobe_events", "p:zask/flush vkms_crtc_atomic_flush\n"
                   "p:zask/swapping drm_atomic_helper_swap_state\n"
                   "r:zask/swap drm_atomic_helper_swap_state\n"
                   "p:zask/crc drm_crtc_add_crc_entry frame=$arg3:u32\n")
        for event in ("zask/enable", "drm/drm_vblank_event/enable",
                      "drm/drm_vblank_event_delivered/enable"):
            self.write(f"events/{event}", "1")
        self.write("trace", "")
        self.events = []
        self.lock = threading.Lock()
        self.write("tracing_on", "1")
        threading.Thread(target=self.read, daemon=True).start()

    @staticmethod
    def write(name, text):
        with open(f"{TRACING}/{name}", "w") as control:
            control.write(text)

    def read(self):
        with open(f"{TRACING}/trace_pipe") as pipe:
            for line in pipe:
                match = TRACE_LINE.search(line)
                if not match:
                    continue
                at = int(match[1]) * 1000000000 + int(match[2]) * 1000
                with self.lock:
                    self.events.append((at, match[3], match[4]))

    def of(self, name):
        with self.lock:
            return [(at, fields) for at, event, fields in self.events if event == name]

    def vblanks(self):
        """Each vblank as its handler ran: when, its count, and its time."""
        found = []
        for at, fields in self.of("drm_vblank_event"):
            match = re.search(r"seq=(\d+), time=(\d+)", fields)
            if match:
                found.append((at, int(match[1]), int(match[2])))
        return found

    def flip_after_commit(self, after_ns, by_ns):
        """The frame a commit made between `after_ns` and `by_ns` first
        scanned out: the first vblank whose handler ran after its flush.

        vkms composes each frame from the planes of the last flush before
        the vblank's handler, and sends the commit's event from that handler.
        The commit is the one whose swap of states can have fallen in the
        bracket: its call entered before the bracket closed and returned
        after it opened (the CRTC shows its framebuffer from that swap on).
        Commits are swapped and flushed in turn, and a swap waits for the
        flush before it, so the first flush after that return is the
        commit's own."""
        # The framebuffer changes inside the call. Calls come one at a time
        # (the commit holds the CRTC's lock), so each return closes the call
        # entered before it; a call that stalls waits in it for the flush
        # before it.
        def calls():
            entered = [at for at, _ in self.of("swapping") if at <= by_ns]
            returned = [at for at, _ in self.of("swap")]
            if not entered or not any(r >= entered[-1] for r in returned):
                return None
            return [(entry, min(r for r in returned if r >= entry)) for entry in entered]

        inside = [call for call in wait_for(calls, 20, "the kernel traced no swap of the "
                                                       "circle's commit")
                  if call[1] > after_ns]
        if len(inside) != 1:
            raise Unresolved(f"{len(inside)} commits swapped in while the circle's was "
                             f"bracketed ({(by_ns - after_ns) // 1000} us): which is its own "
                             f"is not known")
        swapped = inside[0][1]

        def flushed():
            flushes = [at for at, _ in self.of("flush") if at > swapped]
            if not flushes:
                return None
            later = [v for v in self.vblanks() if v[0] > flushes[0]]
            # The next flush too, for the CRC's witness, where it comes soon.
            if later and (len(flushes) >= 2 or len(later) >= 8):
                return flushes, later
            return None

        flushes, later = wait_for(flushed, 20, "the kernel traced no flush of the circle's "
                                               "commit, or no vblank after it")
        handled, frame, time_ns = later[0]
        delivered = [int(re.search(r"seq=(\d+)", fields)[1])
                     for at, fields in self.of("drm_vblank_event_delivered")
                     if flushes[0] < at <= handled + 1000000]
        if delivered and frame not in delivered:
            raise TrialFailure(f"the circle's flush came before vblank {frame}, yet its event "
                               f"was sent on vblank {delivered[0]}")
        next_flush = flushes[1] if len(flushes) > 1 else float("inf")

        return {"frame": frame, "time": time_ns, "flush": flushes[0], "handled": handled,
                "next_flush": next_flush}

    def flushes_between(self, first_ns, last_ns):
        return len([at for at, _ in self.of("flush") if first_ns < at < last_ns])

    def crc_made(self, frame):
        """When vkms made the frame's CRC."""
        for at, fields in self.of("crc"):
            if fields.endswith(f"frame={frame}"):
                return at
        return None


class Recorder:
    """Every frame's CRC, as vkms gives it, by the frame's number."""

    def __init__(self, card):
        self.card = card
        self.crcs = {}
        self.lock = threading.Lock()
        self.stopped = False
        with open(f"{CRC_DIR}/control", "w") as control:
            control.write("auto")
        deadline = time.monotonic() + 120
        while True:
            try:
                self.crc_fd = os.open(f"{CRC_DIR}/data", os.O_RDONLY | os.O_CLOEXEC)
                break
            except OSError as error:
                # Refused while the CRTC is off, before the compositor lit it.
                if time.monotonic() > deadline:
                    raise TrialFailure(f"the CRC of the display could not be read: {error}")
                time.sleep(0.2)
        threading.Thread(target=self.read_crcs, daemon=True).start()

    def read_crcs(self):
        while not self.stopped:
            try:
                entry = os.read(self.crc_fd, 256)
            except OSError:
                time.sleep(0.01)
                continue
            fields = entry.rstrip(b"\0\n").split()
            if len(fields) < 2 or not fields[0].startswith(b"0x"):
                continue
            with self.lock:
                self.crcs[int(fields[0], 16)] = int(fields[1], 16)

    def now(self):
        return self.card.vblank(0)[0]

    def changes(self, first, last):
        """The frames from `first` to `last` whose CRC differs from the frame's before."""
        with self.lock:
            frames = sorted(f for f in self.crcs if first - 1 <= f <= last)
            found = []
            for previous, frame in zip(frames, frames[1:]):
                if self.crcs[frame] != self.crcs[previous]:
                    found.append(frame)
            return found

    def wait_for_crc(self, frame, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                if any(f >= frame for f in self.crcs):
                    return
            time.sleep(0.02)
        raise TrialFailure(f"no CRC of frame {frame} came")


class Program:
    """The program, as the session's user, and what it writes on standard error."""

    def __init__(self, uid, socket):
        environment = {
            "PATH": "/usr/bin:/bin",
            "HOME": pwd.getpwuid(uid).pw_dir,
            "XDG_RUNTIME_DIR": f"/run/user/{uid}",
            "WAYLAND_DISPLAY": socket,
            "QT_QPA_PLATFORM": "wayland",
            "QT_LOGGING_RULES": "zask.timing.debug=true",
            "LANG": "C.UTF-8",
        }
        self.process = subprocess.Popen(
            ["setpriv", f"--reuid={uid}", f"--regid={pwd.getpwuid(uid).pw_gid}", "--init-groups",
             PROGRAM],
            env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, text=True)
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stderr:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def account(self):
        with self.lock:
            return list(self.lines)

    def wait_for_line(self, holds, since, timeout):
        """The first line from `since` on that `holds` matches, and the lines before it."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            lines = self.account()[since:]
            for index, line in enumerate(lines):
                match = holds(line)
                if match:
                    return match, lines[:index]
            if self.process.poll() is not None:
                raise TrialFailure(f"the program ended with {self.process.returncode}")
            time.sleep(0.02)
        return None, []


class Keyboard:
    """A uinput keyboard; each press's time is read just before it is written."""

    def __init__(self):
        keys = [ecodes.KEY_ESC, ecodes.KEY_SPACE, ecodes.KEY_ENTER, ecodes.KEY_TAB,
                ecodes.KEY_LEFTMETA] + list(
            range(ecodes.KEY_Q, ecodes.KEY_P + 1)) + list(range(ecodes.KEY_A, ecodes.KEY_L + 1))
        self.device = evdev.UInput({ecodes.EV_KEY: keys}, name="zask trial keyboard")

    def switch_windows(self):
        """weston's window switcher, Super+Tab, which activates the window on release."""
        for key, value in ((ecodes.KEY_LEFTMETA, 1), (ecodes.KEY_TAB, 1), (ecodes.KEY_TAB, 0),
                           (ecodes.KEY_LEFTMETA, 0)):
            self.device.write(ecodes.EV_KEY, key, value)
            self.device.syn()
            time.sleep(0.05)

    def press(self, key):
        at = monotonic_ns()
        self.device.write(ecodes.EV_KEY, key, 1)
        self.device.syn()
        time.sleep(0.03)
        self.device.write(ecodes.EV_KEY, key, 0)
        self.device.syn()
        return at


def wait_for(holds, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = holds()
        if value:
            return value
        time.sleep(0.01)
    raise TrialFailure(what)


def ticks_after(a, b):
    """How many ms tick `a` lies after tick `b`, on the program's 32-bit ticks."""
    return ((a - b + 2**31) % 2**32) - 2**31


class Trials:
    def __init__(self, arguments, keyboard):
        self.arguments = arguments
        self.keyboard = keyboard
        self.compositor = open("/mnt/zask-run/job").read().split("compositor=")[1].split()[0]

    def start(self):
        mark = f"/run/user/{self.arguments.uid}/zask-socket"
        try:
            wait_for(lambda: os.path.exists(mark), self.arguments.socket_timeout, "")
        except TrialFailure:
            raise TrialFailure(
                f"no compositor socket: {self.compositor} was not ready within "
                f"{self.arguments.socket_timeout} s") from None
        socket = open(mark).read().strip()
        log(f"{self.compositor} ready on {socket}")
        self.card = Card()
        self.crtc = self.card.crtc_id()
        self.trace = KernelTrace()
        self.recorder = Recorder(self.card)
        self.program = Program(self.arguments.uid, socket)
        # The window is up once the screen has changed since the program
        # started and then stayed the same for a while.
        started = self.recorder.now()
        self.recorder.wait_for_crc(started + 2, 60)
        self.settle(started, 3.0, 180, "the program's window did not come up and settle")
        # Before any trial the screen has no circle: its yellow is what the
        # armed screen may have too.
        self.least_yellow = self.card.content(self.card.fb_id(self.crtc))[0]
        log(f"window up, frame {self.recorder.now()}, {self.least_yellow} yellow pixels looked at")

    def settle(self, since, still, timeout, what):
        """Waits until the CRC changed after frame `since` and then held for `still` s."""
        frames = int(still * 60)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            now = self.recorder.now()
            changes = self.recorder.changes(since + 1, now)
            if changes and now - changes[-1] >= frames:
                return now
            time.sleep(0.1)
        raise TrialFailure(what)

    def save_screen(self, path):
        """The scanned-out framebuffer as a picture, for the account of a failure."""
        def look(rows, width):
            # XRGB8888 words are B, G, R, X in memory.
            return rows[:, :width].view(numpy.uint8).reshape(len(rows), width, 4)[:, :, 2::-1].copy()

        rgb = self.card.pixels(self.card.fb_id(self.crtc), look)
        with open(path, "wb") as picture:
            picture.write(f"P6 {rgb.shape[1]} {rgb.shape[0]} 255\n".encode() + rgb.tobytes())

    def arm(self, number):
        """Presses until the screen shows another picture without the circle.

        A compositor that has not yet given the window the keyboard's focus
        drops the press: then the screen stays as it was, and the press is
        made again. The circle, where up from the trial before, goes with the
        press."""
        def armed():
            fb_id = self.card.fb_id(self.crtc)
            yellow, checksum = self.card.content(fb_id)
            if checksum == shown_before or yellow > self.least_yellow + CIRCLE_PIXELS:
                return None
            return fb_id, checksum, yellow

        for attempt in range(4):
            shown_before = self.card.content(self.card.fb_id(self.crtc))[1]
            self.keyboard.press(ecodes.KEY_SPACE)
            armed_ns = monotonic_ns()
            try:
                fb_seen, screen, armed_yellow = wait_for(armed, 20, "")
                return armed_ns, fb_seen, screen, armed_yellow
            except TrialFailure:
                log(f"trial {number}: the press changed nothing on the screen; once more")
        raise TrialFailure("the presses did not arm the trial")

    def wait_for_circle(self, fb_seen, screen, armed_yellow):
        """Reads which framebuffer the CRTC has until one shows the circle.

        Only a commit of another framebuffer brings new content, and its id
        alone is quick to read: the reads bracket the circle's commit to a
        few ms. Each time the armed screen was drawn anew is kept: it is a
        change the user could react to."""
        redrawn = []
        seen_ns = monotonic_ns()
        # The longest delay, and time for a compositor that lags under emulation.
        deadline = time.monotonic() + 20
        while True:
            if time.monotonic() > deadline:
                raise Unresolved("no circle came within 20 s of the press")
            read_ns = monotonic_ns()
            fb_id = self.card.fb_id(self.crtc)
            read_end_ns = monotonic_ns()
            if fb_id == fb_seen:
                seen_ns = read_ns
                continue
            yellow, checksum = self.card.content(fb_id)
            if yellow > armed_yellow + CIRCLE_PIXELS:
                return seen_ns, read_end_ns, redrawn
            if checksum != screen:
                redrawn.append(read_ns)
            fb_seen, screen, seen_ns = fb_id, checksum, read_ns

    def trial(self, number):
        lines_before = len(self.program.account())
        for attempt in range(3):
            armed_ns, fb_seen, screen, armed_yellow = self.arm(number)
            try:
                seen_ns, read_end_ns, redrawn = self.wait_for_circle(fb_seen, screen, armed_yellow)
                break
            except Unresolved as reason:
                # The screen changed with the press, yet the program took no
                # press: something else took the window's activation.
                log(f"trial {number}: {reason}; armed once more")
                if self.compositor == "weston":
                    self.keyboard.switch_windows()
        else:
            raise TrialFailure("the circle did not come up after three presses that armed")
        try:
            flip = self.trace.flip_after_commit(seen_ns, read_end_ns)
        except Unresolved as reason:
            flip = reason

        # A press some time after the circle, as a user's would come.
        time.sleep(random.uniform(0.25, 0.6))
        press_ns = self.keyboard.press(ecodes.KEY_SPACE)
        # The press's own reaction: the kernel stamps the press after the
        # time read before its write, and a press counted from its handling
        # comes later still, by as much as the compositor's input lags.
        press_tick = (press_ns // 1000000) % 2**32

        def own_reaction(line):
            match = REACTION.match(line)
            return match if match and 0 <= ticks_after(int(match[2]), press_tick) < 10000 else None

        reaction, before = self.program.wait_for_line(own_reaction, lines_before, 60)
        if not reaction:
            raise TrialFailure("the press got no reaction from the program")
        if isinstance(flip, Unresolved):
            raise flip
        # Under emulation a compositor's input can lag so far behind that a
        # press's release comes after the key repeat began: the program
        # takes those repeats as presses, and which target the circle seen
        # was is no longer known.
        stray = [line for line in before if REACTION.match(line)]
        if stray:
            raise Unresolved(f"the program took {len(stray)} presses besides the trial's "
                             f"(the key repeated while the compositor's input lagged)")
        onset_ns = flip["time"]
        start, stop = int(reaction[1]), int(reaction[2])
        reports = [REPORT.match(line) for line in self.program.account()[lines_before:]]
        reports = [match for match in reports if match]
        onset_tick = (onset_ns // 1000000) % 2**32
        shown = ticks_after(stop, start)
        true_ms = (press_ns - onset_ns) / 1e6
        finding = {
            "compositor": self.compositor, "trial": number,
            "onset_frame": flip["frame"], "onset_us": onset_ns // 1000, "onset_tick": onset_tick,
            "commit_bracket_us": (read_end_ns - seen_ns) // 1000,
            "flush_after_vblank_us": (flip["flush"] - onset_ns) // 1000,
            "crc": self.crc_witness(flip),
            "start": start, "stop": stop,
            "start_minus_onset_ms": ticks_after(start, onset_tick),
            "shown_minus_true_ms": round(shown - true_ms, 3),
            "press_us": press_ns // 1000, "armed_us": armed_ns // 1000,
            "armed_redrawn": len(redrawn),
            "redrawn_before_onset_ms": ",".join(f"{(onset_ns - at) / 1e6:.0f}" for at in redrawn),
            "other_commits": self.trace.flushes_between(armed_ns, flip["flush"]),
        }
        failures = []
        if ticks_after(start, onset_tick) > 0:
            failures.append(f"start tick {start} after the onset's tick {onset_tick}")
        report = reports[-1] if reports else None
        if report:
            finding.update({
                "report": report[2], "report_reason": report[3],
                "report_tick": int(report[4]), "report_age_us": int(report[5]),
                "report_minus_onset_ms": ticks_after(int(report[4]), onset_tick),
            })
            if report[2] == "taken" and start != onset_tick:
                failures.append(f"the report was taken, yet start tick {start} is not the "
                                f"onset's tick {onset_tick}")
            if int(report[4]) != onset_tick:
                failures.append(f"the report's own tick {report[4]} is not the onset's "
                                f"tick {onset_tick}")
            if report[2] == "refused":
                log(f"trial {number}: the report was refused ({report[3]}), "
                    f"{int(report[5]) / 1000:.1f} ms after its time; its tick checked")
        elif any(line.endswith(": discarded") for line in self.program.account()[lines_before:]):
            # The compositor superseded the target's commit and the next
            # one, and sent no time for either: the program counts from the
            # tick read before drawing, which is checked above.
            finding["report"] = "discarded"
        else:
            finding["report"] = "none"
            failures.append("no report of the target's frame")
        finding["held"] = "no" if failures else "yes"
        log("trial " + " ".join(f"{key}={value}" for key, value in finding.items()))
        with open(self.arguments.findings, "a") as findings:
            findings.write(" ".join(f"{key}={str(value).replace(' ', '_')}"
                                    for key, value in finding.items()) + "\n")
        for failure in failures:
            log(f"trial {number}: FAILED: {failure}")
        return not failures

    def crc_witness(self, flip):
        """What vkms's CRCs say of the onset's frame, where they can say it.

        vkms makes a frame's CRC in a worker that reads the framebuffer when
        it runs, and under emulation it runs up to a few hundred ms late. By
        then the compositor may have drawn the next frames into the buffer
        the frame scanned out, and the CRCs of frames before the flip show
        the circle. Only a CRC made before the next flush is that frame's."""
        frame = flip["frame"]
        made = self.trace.crc_made(frame)
        before = self.trace.crc_made(frame - 1)
        if made is None or before is None:
            return "none"
        if before > flip["handled"] or made > flip["next_flush"]:
            return "late"
        with self.recorder.lock:
            crcs = self.recorder.crcs.get(frame), self.recorder.crcs.get(frame - 1)
        if None in crcs:
            return "none"
        return "changed" if crcs[0] != crcs[1] else "unchanged"

    def finish(self):
        self.keyboard.press(ecodes.KEY_ESC)
        try:
            self.program.process.wait(30)
        except subprocess.TimeoutExpired:
            self.program.process.kill()
            self.program.process.wait()
        self.recorder.stopped = True
        with open("/mnt/zask-run/program.log", "w") as account:
            account.write("\n".join(self.program.account()) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--trials", type=int, default=1)
    parser.add_argument("--findings", required=True)
    parser.add_argument("--uid", type=int, required=True)
    parser.add_argument("--socket-timeout", type=int, default=300)
    arguments = parser.parse_args()

    keyboard = Keyboard()
    time.sleep(0.5)
    open("/run/zask-keyboard", "w").close()
    trials = Trials(arguments, keyboard)
    held = 0
    try:
        trials.start()
        number, unresolved = 1, 0
        while number <= arguments.trials:
            try:
                held += trials.trial(number)
                number += 1
            except Unresolved as reason:
                unresolved += 1
                log(f"trial {number}: made again: {reason}")
                if unresolved > 2 * arguments.trials + 2:
                    raise TrialFailure("too many trials whose onset was not known") from None
    except TrialFailure as failure:
        log(f"FAILED: {failure}")
        if hasattr(trials, "card"):
            trials.save_screen("/mnt/zask-run/screen.ppm")
            log("the screen as it was scanned out: screen.ppm")
        return 1
    finally:
        if hasattr(trials, "program"):
            trials.finish()
    log(f"{held} of {arguments.trials} trials held")
    return 0 if held == arguments.trials else 1


if __name__ == "__main__":
    sys.exit(main())
