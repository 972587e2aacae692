#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs one command with a desktop's accessibility bus of its own: a private
# D-Bus session that ends with the command, the accessibility bus launched in
# it, and a private Xvfb. The command finds DISPLAY and the session's bus in
# its environment; readers and programs reach the accessibility bus through
# the session, as on a desktop.
#
#   with-accessibility-bus.sh <at-spi-bus-launcher> <command> [<argument>...]
set -euo pipefail

if [[ -z "${ZASK_ACCESSIBILITY_SESSION:-}" ]]; then
    exec env ZASK_ACCESSIBILITY_SESSION=1 dbus-run-session -- "$0" "$@"
fi

launcher="$1"
shift

work="$(mktemp -d "${TMPDIR:-/tmp}/zask-atspi.XXXXXX")"
xvfb_pid=""
launcher_pid=""
cleanup() {
    local pid
    for pid in "$launcher_pid" "$xvfb_pid"; do
        if [[ -n "$pid" ]]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number itself and tells it on a pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! read -r -t 20 display_number <"$work/display"; then
    echo "with-accessibility-bus: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

runtime="$work/runtime"
mkdir -m 700 "$runtime"
export DISPLAY=":$display_number" XDG_RUNTIME_DIR="$runtime"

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
