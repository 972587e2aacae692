#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real program on the accessibility bus, read as a screen reader reads it.

Run under with-accessibility-bus.sh:

    tst_accessibilitytree.py <zask> <xdotool> <announcement|notification>

The last argument says how the program's Qt tells an announcement: Qt 6.8
sends announcement events, Qt 6.4 shows a notification named by the text.

Checks the tree's roles and names, drives a whole trial with the X server's
test input and checks the events that come (the target coming up and going,
the announcements), and presses the clear button through its action. Every
wait is for the event or state it checks, with a bound.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

ZASK, XDOTOOL, ANNOUNCED_AS = sys.argv[1], sys.argv[2], sys.argv[3]
# The longest delay is 4.99 s; everything else comes at once.
BOUND = 20.0


def role_name(accessible):
    """The role's name, the same on every release: libatspi of Debian 13 names
    the push button "button"."""
    if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        return "push button"
    return accessible.getRoleName()


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Listener:
    """What the bus tells, in order, as (kind, role, name, detail)."""

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(
            self._take,
            "object:state-changed:showing",
            "object:property-change:accessible-name",
            "object:announcement",
        )
        # Wakes the main loop now and then, so a bound is kept with no event.
        GLib.timeout_add(50, lambda: True)

    def _take(self, event):
        try:
            app = event.source.getApplication()
            if app is None or app.name != "zask":
                return
            role = role_name(event.source)
            name = event.source.name
        except Exception:  # an object gone before it could be read
            return
        if event.type.startswith("object:announcement"):
            self.events.append(("announcement", role, str(event.any_data), event.detail1))
            return
        kind = "showing" if event.type.startswith("object:state-changed") else "name"
        self.events.append((kind, role, name, event.detail1))

    def wait_for(self, what, matches, start=0):
        """The index of the first event from `start` on that matches."""
        deadline = time.monotonic() + BOUND
        context = GLib.MainContext.default()
        while True:
            for index in range(start, len(self.events)):
                if matches(self.events[index]):
                    return index
            if time.monotonic() > deadline:
                raise Failure(
                    "no %s within %.0f s; events: %r" % (what, BOUND, self.events[start:])
                )
            context.iteration(True)

    def wait_until(self, what, condition):
        deadline = time.monotonic() + BOUND
        context = GLib.MainContext.default()
        while not condition():
            if time.monotonic() > deadline:
                raise Failure("not %s within %.0f s" % (what, BOUND))
            context.iteration(True)


def announced(text):
    def matches(event):
        kind, role, name, detail = event
        if ANNOUNCED_AS == "announcement":
            return kind == "announcement" and role == "notification" and text(name)
        return kind == "showing" and role == "notification" and detail == 1 and text(name)

    return matches


def said(text):
    return announced(lambda name: name == text)


def target_showing(shown):
    def matches(event):
        kind, role, name, detail = event
        return kind == "showing" and role == "image" and name == "target" and detail == int(shown)

    return matches


def find(root, role, name=None):
    found = pyatspi.findDescendant(
        root,
        lambda a: role_name(a) == role and (name is None or a.name == name),
        breadth_first=True,
    )
    check(found is not None, "no %s %r in the tree" % (role, name))
    return found


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def zask_application(listener):
    desktop = pyatspi.Registry.getDesktop(0)
    holder = []

    def registered():
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == "zask" and app.childCount > 0:
                frame = app.getChildAtIndex(0)
                if frame is not None and role_name(frame) == "frame" and showing(frame):
                    holder.append(app)
                    return True
        return False

    listener.wait_until("registered with a shown frame", registered)
    return holder[0]


def click(x, y):
    subprocess.run([XDOTOOL, "mousemove", str(x), str(y), "click", "1"], check=True)


def check_tree(app):
    frame = app.getChildAtIndex(0)
    check(frame.name == "Orvelan", "the frame is named %r" % frame.name)
    toolbar = find(frame, "tool bar", "ToolBar1")
    buttons = [toolbar.getChildAtIndex(i) for i in range(toolbar.childCount)]
    check(
        [(role_name(b), b.name) for b in buttons]
        == [
            ("push button", "export results to MS-Excel"),
            ("push button", "clear shooting results"),
        ],
        "toolbar buttons: %r" % [(role_name(b), b.name) for b in buttons],
    )
    status = find(frame, "status bar")
    panels = [status.getChildAtIndex(i) for i in range(status.childCount)]
    labels = [p for p in panels if role_name(p) == "label"]
    check(len(labels) == 2, "status bar children: %r" % [role_name(p) for p in panels])
    check(all(text_of(p) == "" for p in labels), "the panels start empty")
    line = find(frame, "label", "Press any key to start!")
    check(text_of(line) == "Press any key to start!", "the message line reads %r" % text_of(line))
    target = find(frame, "image", "target")
    check(not showing(target), "the target is showing before any trial")
    find(frame, "notification")
    return frame, labels, line, target


def main():
    listener = Listener()
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([ZASK], env=environment)
    try:
        app = zask_application(listener)
        frame, panels, line, target = check_tree(app)
        extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # The bare surface beside the target, below the message line.
        surface = (extents.x + 40, extents.y + extents.height // 2)

        start = len(listener.events)
        click(*surface)
        armed = listener.wait_for("the armed trial", said("shooter set.. !"), start)
        click(*surface)
        early = listener.wait_for("the false start", said("earlier"), armed + 1)
        shown = listener.wait_for("the target coming up", target_showing(True), early + 1)
        check(showing(target), "the target is not showing once it came up")
        listener.wait_for("the target's announcement", said("Zask!"), shown + 1)
        click(*surface)
        result = listener.wait_for(
            "the result",
            announced(
                lambda n: n.startswith("your 1. action time is -")
                and n.endswith(" sec\npress any key")
            ),
            shown + 1,
        )
        check(text_of(panels[1]) == "press any key", "message panel reads %r" % text_of(panels[1]))
        check(text_of(panels[0]).endswith(" sec"), "time panel reads %r" % text_of(panels[0]))
        click(*surface)
        hidden = listener.wait_for("target going", target_showing(False), result + 1)
        listener.wait_for("the next trial", said("shooter set.. !"), hidden + 1)
        check(not showing(target), "the target is showing after it went")

        # The clear button, pressed as a reader presses it.
        clear = find(frame, "push button", "clear shooting results")
        action = clear.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("Press" in names, "the clear button's actions: %r" % names)
        before = len(listener.events)
        action.doAction(names.index("Press"))
        listener.wait_for("the cleared table", said("result table clean"), before)
        check(text_of(line) == "", "the message line reads %r after clearing" % text_of(line))

        print("events of one trial, as the bus told them:")
        for event in listener.events[start:]:
            print("  %-7s %-12s %-8r %r" % (event[0], event[1], event[3], event[2]))

        # Escape ends the program the ordinary way, with its own clean-up.
        subprocess.run([XDOTOOL, "key", "Escape"], check=True)
        try:
            status = program.wait(timeout=BOUND)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end on Escape")
        check(status == 0, "the program ended with status %d" % status)
    finally:
        if program.poll() is None:
            program.terminate()
        try:
            program.wait(timeout=BOUND)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)
    print("PASS")
