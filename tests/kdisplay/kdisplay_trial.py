#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Trials of the real program on a kernel display, in the kernel-display guest.

Runs as root beside the session's compositor (tests/kdisplay/session.sh),
which drives vkms through its DRM backend. The program as built in the
Debian 13 root runs as the session's user; presses come from a uinput
keyboard, each one's CLOCK_MONOTONIC time read just before it is written.
The truth is the kernel's: vkms's CRC of every frame it composes, each
frame's vblank time from DRM_IOCTL_WAIT_VBLANK, and the framebuffer the
CRTC scans out, which brackets the frames the circle can have reached the
screen in. The onset is the first frame in that bracket whose CRC changed.

Each trial holds, against that onset:
- the program's start tick is never after it;
- where the program took the compositor's report of the target, its start
  tick lies in the onset's millisecond;
- the report's own tick, taken or refused, lies in the onset's millisecond.
What changed on the screen between arming and the circle is named too: a
change there is one the user could react to.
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
# Far fewer than the circle has in every other row, more than a small icon's.
YELLOW_PIXELS = 500


class TrialFailure(Exception):
    pass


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

    def scanout(self, crtc):
        """The framebuffer the CRTC scans out: its id, and its yellow pixels and checksum."""
        with self.lock:
            buffer = bytearray(104)
            struct.pack_into("I", buffer, 12, crtc)
            fcntl.ioctl(self.fd, MODE_GETCRTC, buffer)
            fb_id = struct.unpack_from("I", buffer, 16)[0]
            if fb_id == 0:
                return 0, 0, 0
            fb = bytearray(struct.pack("IIIIIII", fb_id, 0, 0, 0, 0, 0, 0))
            fcntl.ioctl(self.fd, MODE_GETFB, fb)
            _, width, height, pitch, bpp, _, handle = struct.unpack("IIIIIII", fb)
            if handle == 0:
                raise TrialFailure("the scanned-out framebuffer has no handle for root")
            try:
                dumb = bytearray(struct.pack("IIQ", handle, 0, 0))
                fcntl.ioctl(self.fd, MODE_MAP_DUMB, dumb)
                offset = struct.unpack("IIQ", dumb)[2]
                size = pitch * height
                with mmap.mmap(self.fd, size, mmap.MAP_SHARED, mmap.PROT_READ,
                               offset=offset) as mapped:
                    pixels = numpy.frombuffer(mapped, dtype=numpy.uint32).reshape(height, pitch // 4)
                    # Every other row: the circle and the message line's text
                    # span many, and a poll that is quicker brackets tighter.
                    pixels = pixels[::2, :width] & 0xFFFFFF
                    yellow = int(numpy.count_nonzero(pixels == YELLOW))
                    checksum = int(pixels.sum(dtype=numpy.uint64))
                    del pixels
            finally:
                fcntl.ioctl(self.fd, GEM_CLOSE, bytearray(struct.pack("II", handle, 0)))
            return fb_id, yellow, checksum


class Recorder:
    """Every frame's CRC and every vblank's time, as the kernel gives them."""

    def __init__(self, card):
        self.card = card
        self.crcs = {}
        self.vblanks = {}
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
        threading.Thread(target=self.read_vblanks, daemon=True).start()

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

    def read_vblanks(self):
        while not self.stopped:
            try:
                sequence, at = self.card.vblank(1)
            except OSError:
                time.sleep(0.01)
                continue
            with self.lock:
                self.vblanks[sequence] = at

    def now(self):
        return self.card.vblank(0)[0]

    def vblank_time(self, frame):
        """The frame's vblank time; where it was missed, from the nearest ones seen."""
        with self.lock:
            if frame in self.vblanks:
                return self.vblanks[frame]
            seen = sorted(self.vblanks)
        before = [s for s in seen if s < frame]
        after = [s for s in seen if s > frame]
        if not before or not after:
            raise TrialFailure(f"no vblank time around frame {frame}")
        a, b = before[-1], after[0]
        ta, tb = self.vblanks[a], self.vblanks[b]
        return ta + (tb - ta) * (frame - a) // (b - a)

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

    def wait_for_line(self, pattern, since, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.account()[since:]:
                match = pattern.match(line)
                if match:
                    return match
            if self.process.poll() is not None:
                raise TrialFailure(f"the program ended with {self.process.returncode}")
            time.sleep(0.02)
        return None


class Keyboard:
    """A uinput keyboard; each press's time is read just before it is written."""

    def __init__(self):
        keys = [ecodes.KEY_ESC, ecodes.KEY_SPACE, ecodes.KEY_ENTER] + list(
            range(ecodes.KEY_Q, ecodes.KEY_P + 1)) + list(range(ecodes.KEY_A, ecodes.KEY_L + 1))
        self.device = evdev.UInput({ecodes.EV_KEY: keys}, name="zask trial keyboard")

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
        self.recorder = Recorder(self.card)
        self.program = Program(self.arguments.uid, socket)
        # The window is up once the screen has changed since the program
        # started and then stayed the same for a while.
        started = self.recorder.now()
        self.recorder.wait_for_crc(started + 2, 60)
        self.settle(started, 3.0, 180, "the program's window did not come up and settle")
        log(f"window up, frame {self.recorder.now()}")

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
        with self.card.lock:
            buffer = bytearray(104)
            struct.pack_into("I", buffer, 12, self.crtc)
            fcntl.ioctl(self.card.fd, MODE_GETCRTC, buffer)
            fb = bytearray(struct.pack("IIIIIII", struct.unpack_from("I", buffer, 16)[0],
                                       0, 0, 0, 0, 0, 0))
            fcntl.ioctl(self.card.fd, MODE_GETFB, fb)
            _, width, height, pitch, _, _, handle = struct.unpack("IIIIIII", fb)
            dumb = bytearray(struct.pack("IIQ", handle, 0, 0))
            fcntl.ioctl(self.card.fd, MODE_MAP_DUMB, dumb)
            with mmap.mmap(self.card.fd, pitch * height, mmap.MAP_SHARED, mmap.PROT_READ,
                           offset=struct.unpack("IIQ", dumb)[2]) as mapped:
                pixels = numpy.frombuffer(mapped, dtype=numpy.uint8).reshape(height, pitch)
                rgb = pixels[:, :width * 4].reshape(height, width, 4)[:, :, 2::-1].copy()
                del pixels
            fcntl.ioctl(self.card.fd, GEM_CLOSE, bytearray(struct.pack("II", handle, 0)))
        with open(path, "wb") as picture:
            picture.write(f"P6 {width} {height} 255\n".encode() + rgb.tobytes())

    def poll_scanout(self):
        before = self.recorder.now()
        fb_id, yellow, checksum = self.card.scanout(self.crtc)
        after = self.recorder.now()
        return before, after, fb_id, yellow >= YELLOW_PIXELS, checksum

    def trial(self, number):
        lines_before = len(self.program.account())
        # A compositor that has not yet given the window the keyboard's
        # focus drops the press: then the screen stays as it was, and the
        # press is made again. The circle, where up from the trial before,
        # goes with the press.
        # Armed once the scanned-out screen shows other content without the
        # circle: the CRC alone also changes where nothing was drawn anew.
        def armed():
            poll = self.poll_scanout()
            return None if poll[3] or poll[4] == shown_before else poll

        for attempt in range(4):
            shown_before = self.poll_scanout()[4]
            self.keyboard.press(ecodes.KEY_SPACE)
            armed_frame = self.recorder.now()
            try:
                first_without = wait_for(armed, 20, "")
                break
            except TrialFailure:
                log(f"trial {number}: the press changed nothing on the screen; once more")
        else:
            raise TrialFailure("the presses did not arm the trial")
        # From here the circle is first seen after a poll without it.
        armed_screen = (first_without[0], first_without[4])
        last_without = (first_without[0], first_without[2], first_without[4])
        # How often the scanned-out armed screen was drawn anew before the circle.
        redrawn = 0
        polls = []
        deadline = time.monotonic() + 40
        while True:
            if time.monotonic() > deadline:
                raise TrialFailure("the circle did not come up")
            before, after, fb_id, yellow, checksum = self.poll_scanout()
            polls.append((before, after, fb_id, yellow, checksum))
            if not yellow:
                last_without = (before, fb_id, checksum)
                if armed_screen[1] != checksum:
                    redrawn += 1
                    armed_screen = (before, checksum)
                continue
            first_with = (after, fb_id, checksum)
            break
        low, high = last_without[0] + 1, first_with[0] + 1
        self.recorder.wait_for_crc(high + 1, 30)
        changes = self.recorder.changes(low, high)
        if not changes:
            raise TrialFailure(f"no CRC changed in frames {low}..{high}, where the circle came")
        onset_frame = changes[0]
        onset_ns = self.recorder.vblank_time(onset_frame)
        # What changed on the screen after the armed screen was scanned out
        # and before the circle's frames: the user sees it too.
        early = self.recorder.changes(armed_screen[0] + 2, low - 1)

        # A press some time after the circle, as a user's would come.
        time.sleep(random.uniform(0.25, 0.6))
        press_ns = self.keyboard.press(ecodes.KEY_SPACE)
        reaction = self.program.wait_for_line(REACTION, lines_before, 60)
        if not reaction:
            raise TrialFailure("the press got no reaction from the program")
        start, stop = int(reaction[1]), int(reaction[2])
        reports = [REPORT.match(line) for line in self.program.account()[lines_before:]]
        reports = [match for match in reports if match]
        onset_tick = (onset_ns // 1000000) % 2**32
        shown = ticks_after(stop, start)
        true_ms = (press_ns - onset_ns) / 1e6
        finding = {
            "compositor": self.compositor, "trial": number,
            "onset_frame": onset_frame, "bracket": f"{low}..{high}",
            "onset_us": onset_ns // 1000, "onset_tick": onset_tick,
            "start": start, "stop": stop,
            "start_minus_onset_ms": ticks_after(start, onset_tick),
            "shown_minus_true_ms": round(shown - true_ms, 3),
            "press_us": press_ns // 1000, "armed_frame": armed_frame,
            "early_changes": len(early), "armed_redrawn": redrawn,
            "early_frames": ",".join(str(f - low) for f in early),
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
        else:
            finding["report"] = "none"
            failures.append("no report of the target's frame")
        if early:
            log(f"trial {number}: the screen changed {len(early)} times after arming, "
                f"before the circle's frames (frames {finding['early_frames']} from them)")
            with self.recorder.lock:
                crcs = {f: c for f, c in self.recorder.crcs.items() if early[0] - 3 <= f <= high + 2}
            log(f"trial {number}: CRCs there: " +
                " ".join(f"{f}:{c:08x}" for f, c in sorted(crcs.items())))
            log(f"trial {number}: scanout polls there: " + " ".join(
                f"{b}-{a}:fb{fb}:{'Y' if y else 'n'}:{c % 100000}" for b, a, fb, y, c in polls
                if b >= early[0] - 3))
        finding["held"] = "no" if failures else "yes"
        log("trial " + " ".join(f"{key}={value}" for key, value in finding.items()))
        with open(self.arguments.findings, "a") as findings:
            findings.write(" ".join(f"{key}={str(value).replace(' ', '_')}"
                                    for key, value in finding.items()) + "\n")
        for failure in failures:
            log(f"trial {number}: FAILED: {failure}")
        return not failures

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
        for number in range(1, arguments.trials + 1):
            held += trials.trial(number)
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
