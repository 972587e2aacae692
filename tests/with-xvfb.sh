#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs one command under a private X server and a private D-Bus session of its
# own, both ending with it: tests that must be seen never depend on the
# caller's display or bus, never share one, and no D-Bus client autolaunches a
# bus that outlives them.
#   with-xvfb.sh [--session-log FILE] COMMAND [ARGUMENT...]
# With --session-log, what the X server and the session's bus say goes to
# FILE instead of the caller's output, which is left to the command alone.
# -noreset: a server that resets whenever its last client leaves drops a
# client connecting meanwhile; LibreOffice connects twice while starting and
# ends with status 0 when its second connection is dropped.
set -euo pipefail
server=(xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp -noreset")
if [[ ${1:-} == --session-log ]]; then
    log=$2
    shift 2
    : >"$log"
    # The command gets the caller's output back, handed past the session on
    # descriptors 3 and 4.
    exec 3>&1 4>&2
    exec "${server[@]}" --error-file="$log" dbus-run-session -- \
        bash -c 'exec 1>&3 2>&4 3>&- 4>&-; exec "$@"' with-xvfb "$@" >>"$log" 2>&1
fi
exec "${server[@]}" dbus-run-session -- "$@"
