#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs one command with a Wayland compositor of its own: weston on its X11
# backend, nested in a private Xvfb whose screen is kept in a file. The
# command finds WAYLAND_DISPLAY and XDG_RUNTIME_DIR for its Wayland clients,
# DISPLAY for pressing keys and buttons through XTest into weston's window,
# and ZASK_SCREEN_FILE, the Xvfb screen that weston's output is drawn on.
set -euo pipefail

work="$(mktemp -d "${TMPDIR:-/tmp}/zask-weston.XXXXXX")"
xvfb_pid=""
weston_pid=""
cleanup() {
    local pid
    for pid in "$weston_pid" "$xvfb_pid"; do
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$work" -nolisten tcp \
    3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! read -r -t 20 display_number <"$work/display"; then
    echo "with-weston: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

runtime="$work/runtime"
mkdir -m 700 "$runtime"
# No configuration of the user's, no screen blanking, and no panel, whose
# clock would change the screen while the command watches it; the renderer in
# software, as the nested output has no GPU behind it. Its window fills the
# X screen, at the screen's origin as there is no window manager.
cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0

[shell]
panel-position=none
locking=false
INI
DISPLAY=":$display_number" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY= \
    weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman \
    --width=1280 --height=1024 --idle-time=0 --socket=wayland-zask \
    >"$work/weston.log" 2>&1 &
weston_pid=$!

# The shell's helper client draws the desktop once the compositor is up; the
# socket alone can come before the shell is ready for windows.
deadline=$((SECONDS + 20))
until [[ -S "$runtime/wayland-zask" ]] && grep -q "weston-desktop-shell" "$work/weston.log"; do
    if ((SECONDS >= deadline)) || ! kill -0 "$weston_pid" 2>/dev/null; then
        echo "with-weston: weston did not start:" >&2
        cat "$work/weston.log" >&2
        exit 1
    fi
    sleep 0.1
done

status=0
env DISPLAY=":$display_number" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-zask \
    QT_QPA_PLATFORM=wayland ZASK_SCREEN_FILE="$work/Xvfb_screen0" dbus-run-session -- "$@" || status=$?
if ((status != 0)); then
    echo "with-weston: weston's log:" >&2
    cat "$work/weston.log" >&2
fi
exit "$status"
