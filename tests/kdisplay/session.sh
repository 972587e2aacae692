#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# In the kernel-display guest, the session of the user logged in on tty1:
# the compositor the job names, on its DRM backend, in this logind session.
# Once its Wayland socket is up and it is ready for windows, the socket's
# name goes to /run/user/UID/zask-socket for the trial (tests/kdisplay/trial.sh),
# which waits for the keyboard it makes before the compositor starts, so
# the compositor finds it as it starts. What the compositor says goes to
# the run's folder.
set -uo pipefail
run=/mnt/zask-run
log="$run/compositor.log"
compositor="$(sed -n 's/^compositor=//p' "$run/job")"
runtime="$XDG_RUNTIME_DIR"
work="$(mktemp -d)"
exec >>"$log" 2>&1
echo "session: $compositor in session ${XDG_SESSION_ID:-none} on $(tty)"

# The trial's keyboard first.
for _ in $(seq 600); do
    [[ -e /run/zask-keyboard ]] && break
    sleep 0.1
done

ready_mark="$runtime/zask-socket"
rm -f "$ready_mark"
case "$compositor" in
weston)
    cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0

[shell]
panel-position=none
locking=false

# No on-screen keyboard: a desktop has none, and its panel is one more
# client that can take the window's activation.
[input-method]
path=
INI
    weston --config="$work/weston.ini" --backend=drm --renderer=pixman --idle-time=0 \
        --socket=wayland-zask &
    pid=$!
    # The shell's helper client is up once the desktop is drawn.
    ready() { pgrep -u "$UID" -f weston-desktop-shell >/dev/null && [[ -S $runtime/wayland-zask ]]; }
    socket=wayland-zask
    ;;
sway)
    cat >"$work/mark-ready" <<MARK
#!/bin/sh
printf '%s\n' "\$WAYLAND_DISPLAY" >"$ready_mark.partial" && mv "$ready_mark.partial" "$ready_mark"
MARK
    chmod 755 "$work/mark-ready"
    cat >"$work/config" <<CONFIG
xwayland disable
for_window [shell="xdg_shell"] floating enable
exec $work/mark-ready
CONFIG
    WLR_BACKENDS=drm,libinput WLR_RENDERER=pixman WLR_DRM_DEVICES=/dev/dri/card0 \
        sway --config "$work/config" &
    pid=$!
    ready() { [[ -s $ready_mark ]]; }
    socket=""
    ;;
mutter)
    XDG_CONFIG_HOME="$work/config" GSETTINGS_BACKEND=memory \
        dbus-run-session -- mutter --wayland --display-server --no-x11 \
        --wayland-display=wayland-zask &
    pid=$!
    ready() { [[ -S $runtime/wayland-zask ]] && grep -q "Using Wayland display name" "$log"; }
    socket=wayland-zask
    ;;
kwin)
    printf '#!/bin/sh\ntouch "%s"\n' "$work/kwin-ready" >"$work/mark-ready"
    chmod 755 "$work/mark-ready"
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
        KWIN_DRM_DEVICES=/dev/dri/card0 \
        dbus-run-session -- kwin_wayland --drm --socket wayland-zask --no-lockscreen \
        --no-global-shortcuts "$work/mark-ready" &
    pid=$!
    ready() { [[ -e $work/kwin-ready && -S $runtime/wayland-zask ]]; }
    socket=wayland-zask
    ;;
*)
    echo "session: no compositor $compositor"
    exit 1
    ;;
esac

for _ in $(seq 3000); do
    kill -0 "$pid" 2>/dev/null || break
    if ready; then
        [[ -z $socket ]] || { echo "$socket" >"$ready_mark.partial" && mv "$ready_mark.partial" "$ready_mark"; }
        break
    fi
    sleep 0.1
done
wait "$pid"
echo "session: $compositor ended with $?"
