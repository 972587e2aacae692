#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sets everything up, builds, and runs Zask.
#
# With a display to show it on, this just opens the window. Without one it
# starts a private X server, runs one trial from outside (a key press arms it,
# a click on the circle takes the reaction), saves a screenshot of the window
# with the circle shown, prints the screenshot's path and closes the program
# with Escape. What the private X server and D-Bus session say is printed
# only when that fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# shellcheck source=scripts/screen-colour.sh
source "$root/scripts/screen-colour.sh"

# Runs on the private X server: drives one trial and takes the screenshot.
drive_one_trial() {
    local program=$1 screenshot=$2 title=$3 session_log=$4
    # A runtime directory of its own, as a desktop session would give it.
    XDG_RUNTIME_DIR="$(mktemp -d)"
    export XDG_RUNTIME_DIR
    "$program" &
    local pid=$!
    # Expanded now: the function's own pid is gone by the time the trap runs.
    # shellcheck disable=SC2064
    trap "kill $pid 2>/dev/null || true; rm -rf '$XDG_RUNTIME_DIR'" EXIT

    # Found by its title, as outside/OutsideContract.h gives it; a program
    # that shows no window within the bound is a failed run, not a wait.
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1) || true
    if [[ -z "$window" ]]; then
        echo "run: Zask showed no window titled $title within 20 s; its X server and D-Bus session said what is in $session_log" >&2
        return 1
    fi
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The circle is centred above the status bar: the window's centre lies a
    # few pixels below the circle's and well inside it.
    local centre_x=$((X + WIDTH / 2))
    local centre_y=$((Y + HEIGHT / 2))

    xdotool mousemove "$centre_x" "$centre_y"
    xdotool key space
    if ! wait_for_colour "$centre_x" "$centre_y" "#FFFF00"; then
        echo "run: the circle did not come up" >&2
        return 1
    fi
    xdotool click 1
    sleep 0.5
    import -window "$window" "$screenshot"

    xdotool key Escape
    local waited=0
    while kill -0 "$pid" 2>/dev/null && ((waited < 50)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "run: Zask did not close on Escape" >&2
        return 1
    fi
    trap - EXIT
    wait "$pid" || true
    rm -rf "$XDG_RUNTIME_DIR"
}

if [[ ${1:-} == --drive-one-trial ]]; then
    drive_one_trial "$2" "$3" "$4" "$5"
    exit
fi

bash "$root/scripts/setup.sh"
build="${ZASK_BUILD_DIR:-$root/build}"
program="$build/window/zask"

if [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1; then
    exec "$program"
fi

screenshot="$(cd "$build" && pwd)/zask-screenshot.png"
rm -f "$screenshot"
# The window's title, as outside/OutsideContract.h gives it.
title="$("$build/tests/support/outside_contract" window-title)"
# What the private X server and D-Bus session say concerns only a failed run.
session_log="$(cd "$build" && pwd)/zask-session.log"
if ! bash "$root/tests/with-xvfb.sh" --session-log "$session_log" \
    bash "${BASH_SOURCE[0]}" --drive-one-trial "$program" "$screenshot" "$title" "$session_log"; then
    echo "run: the private X server and D-Bus session said ($session_log):" >&2
    cat "$session_log" >&2
    exit 1
fi
echo "$screenshot"
