#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs one command with a desktop's accessibility bus of its own, launched in
# the private X server and D-Bus session that tests/with-xvfb.sh gives it.
# Readers and programs reach the accessibility bus through the session, as on
# a desktop.
#
#   with-xvfb.sh with-accessibility-bus.sh <at-spi-bus-launcher> <command> [<argument>...]
set -euo pipefail

if [[ -z "${DISPLAY:-}" || -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "with-accessibility-bus: run me under tests/with-xvfb.sh" >&2
    exit 2
fi

launcher="$1"
shift

work="$(mktemp -d "${TMPDIR:-/tmp}/zask-atspi.XXXXXX")"
launcher_pid=""
cleanup() {
    if [[ -n "$launcher_pid" ]]; then
        kill "$launcher_pid" 2>/dev/null || true
        wait "$launcher_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

runtime="$work/runtime"
mkdir -m 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"

"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!
# Up once it owns its name on the session. Asked without calling the bus
# itself, which would have the session start a launcher of its own.
bus_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "boolean true"
}
deadline=$((SECONDS + 20))
until bus_owned; do
    if ((SECONDS >= deadline)) || ! kill -0 "$launcher_pid" 2>/dev/null; then
        echo "with-accessibility-bus: the accessibility bus did not start:" >&2
        cat "$work/launcher.log" >&2
        exit 1
    fi
    sleep 0.1
done

"$@"
