#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs one command with a Wayland compositor of its own, nested in a private
# Xvfb whose screen is kept in a file: `weston` on its X11 backend or GNOME's
# `mutter`. The command finds WAYLAND_DISPLAY and XDG_RUNTIME_DIR for its
# Wayland clients, DISPLAY for pressing keys and buttons through XTest into
# the compositor's window, ZASK_SCREEN_FILE, the Xvfb screen that the
# compositor's output is drawn on, and ZASK_COMPOSITOR, which one it is.
# Run it under dbus-run-session: mutter and the program talk to the session
# bus, which must be one of the test's own.
set -euo pipefail

compositor="${1:-}"
shift || true
case "$compositor" in
weston | mutter) ;;
*)
    echo "usage: with-compositor.sh weston|mutter COMMAND [ARGUMENT...]" >&2
    exit 2
    ;;
esac
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "with-compositor: no session bus of its own; run me under dbus-run-session" >&2
    exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/zask-$compositor.XXXXXX")"
xvfb_pid=""
compositor_pid=""
cleanup() {
    local pid
    for pid in "$compositor_pid" "$xvfb_pid"; do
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
    echo "with-compositor: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

runtime="$work/runtime"
mkdir -m 700 "$runtime"
if [[ "$compositor" == weston ]]; then
    # No configuration of the user's, no screen blanking, and no panel, whose
    # clock would change the screen while the command watches it; the
    # renderer in software, as the nested output has no GPU behind it. Its
    # window fills the X screen, at the screen's origin as there is no window
    # manager.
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
        >"$work/compositor.log" 2>&1 &
    # The shell's helper client draws the desktop once the compositor is up;
    # the socket alone can come before the shell is ready for windows.
    ready() { grep -q "weston-desktop-shell" "$work/compositor.log"; }
else
    # Wayland only, one output the size of the X screen, and no settings of
    # the user's.
    DISPLAY=":$display_number" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY= \
        XDG_CONFIG_HOME="$work/config" GSETTINGS_BACKEND=memory \
        MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x1024 \
        mutter --nested --wayland --no-x11 --wayland-display=wayland-zask \
        >"$work/compositor.log" 2>&1 &
    ready() { grep -q "Using Wayland display name" "$work/compositor.log"; }
fi
compositor_pid=$!

deadline=$((SECONDS + 20))
until [[ -S "$runtime/wayland-zask" ]] && ready; do
    if ((SECONDS >= deadline)) || ! kill -0 "$compositor_pid" 2>/dev/null; then
        echo "with-compositor: $compositor did not start:" >&2
        cat "$work/compositor.log" >&2
        exit 1
    fi
    sleep 0.1
done

status=0
env DISPLAY=":$display_number" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-zask \
    QT_QPA_PLATFORM=wayland ZASK_SCREEN_FILE="$work/Xvfb_screen0" ZASK_COMPOSITOR="$compositor" \
    "$@" || status=$?
if ((status != 0)); then
    echo "with-compositor: $compositor's log:" >&2
    cat "$work/compositor.log" >&2
fi
exit "$status"
