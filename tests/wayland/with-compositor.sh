#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs one command with a Wayland compositor of its own, nested in a private
# Xvfb whose screen is kept in a file: `weston` on its X11 backend, GNOME's
# `mutter`, KDE's `kwin` (kwin_wayland on its X11 backend) or `sway` (wlroots
# on its X11 backend). The command finds WAYLAND_DISPLAY and XDG_RUNTIME_DIR for its
# Wayland clients, DISPLAY for pressing keys and buttons through XTest into
# the compositor's window, ZASK_SCREEN_FILE, the Xvfb screen that the
# compositor's output is drawn on, ZASK_COMPOSITOR, which one it is, and
# ZASK_COMPOSITOR_VERSION, its version as it tells it.
# Run it under dbus-run-session: mutter, KWin and the program talk to the
# session bus, which must be one of the test's own.
set -euo pipefail

compositor="${1:-}"
shift || true
case "$compositor" in
weston | mutter | kwin | sway) ;;
*)
    echo "usage: with-compositor.sh weston|mutter|kwin|sway COMMAND [ARGUMENT...]" >&2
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

# shellcheck source=scripts/private-xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/private-xvfb.sh"
if ! start_private_xvfb "$work" "$work/xvfb.log" -fbdir "$work"; then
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
    program=weston
    DISPLAY=":$display_number" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY= \
        weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman \
        --width=1280 --height=1024 --idle-time=0 --socket=wayland-zask \
        >"$work/compositor.log" 2>&1 &
    # The shell's helper client draws the desktop once the compositor is up;
    # the socket alone can come before the shell is ready for windows.
    ready() { grep -q "weston-desktop-shell" "$work/compositor.log"; }
elif [[ "$compositor" == mutter ]]; then
    # Wayland only, one output the size of the X screen, and no settings of
    # the user's.
    program=mutter
    DISPLAY=":$display_number" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY= \
        XDG_CONFIG_HOME="$work/config" GSETTINGS_BACKEND=memory \
        MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x1024 \
        mutter --nested --wayland --no-x11 --wayland-display=wayland-zask \
        >"$work/compositor.log" 2>&1 &
    ready() { grep -q "Using Wayland display name" "$work/compositor.log"; }
elif [[ "$compositor" == kwin ]]; then
    # KWin starts the programs it is given once its Wayland server is up and
    # its workspace is ready for windows: this one leaves a mark. A lone
    # program without arguments, as KWin 5 and 6 read their arguments apart.
    printf '#!/bin/sh\ntouch "%s"\n' "$work/kwin-ready" >"$work/mark-ready"
    chmod 755 "$work/mark-ready"
    program=kwin_wayland
    # The kernel refuses to run a program whose file capabilities this
    # machine's bounding set lacks (a container's); a copy has none.
    if ! kwin_wayland --version >/dev/null 2>&1; then
        cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
        program="$work/kwin_wayland"
    fi
    # No settings, data or caches of the user's; no lock screen and no
    # global shortcuts, which would want services of a whole session.
    DISPLAY=":$display_number" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY= \
        XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
        XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" \
        "$program" --x11-display ":$display_number" --socket wayland-zask \
        --width 1280 --height 1024 --no-lockscreen --no-global-shortcuts \
        "$work/mark-ready" >"$work/compositor.log" 2>&1 &
    ready() { [[ -e "$work/kwin-ready" ]]; }
else
    # Sway runs its configuration's exec lines once its Wayland server is up:
    # this one leaves the socket's name, which sway picks itself. No bar, no
    # Xwayland, one output the size of the X screen, the renderer in
    # software, and windows floating at the size they ask for, as on the
    # other compositors, rather than tiled over the whole output. Sway refuses to run as root, so there it runs as nobody, in a
    # folder of its own that the socket is linked from.
    sway_dir="$work/sway"
    mkdir -m 700 "$sway_dir" "$sway_dir/runtime"
    cat >"$sway_dir/mark-ready" <<'MARK'
#!/bin/sh
printf '%s\n' "$WAYLAND_DISPLAY" >"$HOME/socket.partial" && mv "$HOME/socket.partial" "$HOME/socket"
MARK
    chmod 755 "$sway_dir/mark-ready"
    cat >"$sway_dir/config" <<CONFIG
output * resolution 1280x1024 position 0 0
xwayland disable
for_window [shell="xdg_shell"] floating enable
exec $sway_dir/mark-ready
CONFIG
    program=sway
    as_user=()
    if ((EUID == 0)); then
        chmod 711 "$work"
        chown -R nobody: "$sway_dir"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    DISPLAY=":$display_number" XDG_RUNTIME_DIR="$sway_dir/runtime" WAYLAND_DISPLAY= \
        HOME="$sway_dir" XDG_CONFIG_HOME="$sway_dir" \
        WLR_BACKENDS=x11 WLR_X11_OUTPUTS=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway --config "$sway_dir/config" >"$work/compositor.log" 2>&1 &
    ready() {
        [[ -s "$sway_dir/socket" ]] || return 1
        [[ -e "$runtime/wayland-zask" ]] ||
            ln -s "$sway_dir/runtime/$(cat "$sway_dir/socket")" "$runtime/wayland-zask"
    }
fi
compositor_pid=$!
version="$("$program" --version 2>/dev/null | awk 'NR == 1 { print $NF }')" || true

deadline=$((SECONDS + 20))
until ready && [[ -S "$runtime/wayland-zask" ]]; do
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
    ZASK_COMPOSITOR_VERSION="$version" \
    "$@" || status=$?
if ((status != 0)); then
    echo "with-compositor: $compositor's log:" >&2
    cat "$work/compositor.log" >&2
fi
exit "$status"
