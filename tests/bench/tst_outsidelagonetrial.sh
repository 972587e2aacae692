#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# The outside row's benchmark run through once, as bench/run.sh runs it but
# for one trial after its two warm-up ones: the built zask on a private Xvfb
# whose screen is kept in a file, and a private D-Bus session; its window
# found, the trials pressed and watched from outside, the server's stamps
# heard, the export button clicked and every time read back from Calc. What
# is checked is that all of that works; the figures are bench/run.sh's.
#   tst_outsidelagonetrial.sh <bench_outsidelag>
set -euo pipefail
bench=$1

work="$(mktemp -d "${TMPDIR:-/tmp}/zask-outside-lag.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

status=0
env -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -fbdir $work -nolisten tcp" \
    dbus-run-session -- "$bench" "$work/Xvfb_screen0" 1 >"$work/rows" 2>"$work/log" ||
    status=$?
cat "$work/log" >&2
cat "$work/rows"
((status == 0)) && exit 0

# The row printed with every time read back, and yet a failure: the one
# trial was not counted, as its watcher was held off the processor before it
# saw the target. That says the machine was busy, not that anything broke.
if grep -q '^| Outside: shown − true' "$work/rows" && ! grep -q 'no shown time' "$work/log" &&
    grep -q 'not counted' "$work/log"; then
    echo "outside lag: the one trial was not counted on this busy machine; skipped"
    exit 77
fi
exit "$status"
