# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash

# Sourced by the scripts that need an X server of their own (bench/run.sh,
# tests/wayland/with-compositor.sh, scripts/test-packages.sh).
#
#   start_private_xvfb WORK LOG [XVFB ARGUMENT...]
#
# starts Xvfb with a 1280x1024 screen of 24 bits and no TCP, on a display
# number the server picks itself and tells on a pipe in the folder WORK, so
# two runs never meet on one display; what it says is appended to LOG. Sets
# xvfb_pid, for the caller to end it, and display_number; fails when the
# server has not told its number within 20 s.
start_private_xvfb() {
    local work=$1 log=$2
    shift 2
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "$@" 3>"$work/display" 2>>"$log" &
    # Both are the caller's.
    # shellcheck disable=SC2034
    xvfb_pid=$!
    # shellcheck disable=SC2034
    read -r -t 20 display_number <"$work/display"
}
