#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the benchmarks, runs them all on a private Xvfb of its own, and
# writes their table to bench/RESULTS.md (and standard output).
#   bench/run.sh            (build directory: $ZASK_BUILD_DIR or build/)
# $ZASK_BENCH_NOTE, when set, goes into the table's header line (say what
# else ran on the machine). What the benchmarks say besides their rows goes
# to bench.log in the build directory's bench/ folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZASK_BUILD_DIR:-$root/build}"

# The program and its office get a session bus of their own that ends with
# the run, as on a desktop, so nothing is autolaunched and left behind.
if [[ -z "${ZASK_BENCH_SESSION:-}" ]] && command -v dbus-run-session >/dev/null; then
    ZASK_BENCH_SESSION=1 exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi

# The benchmarks are off in an ordinary build; this build has them.
configure=(-DZASK_BUILD_BENCH=ON)
[[ -f "$build/CMakeCache.txt" ]] || configure+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
cmake -S "$root" -B "$build" "${configure[@]}" >&2
cmake --build "$build" --target bench --parallel 2 >&2

started=$SECONDS
load_at_start="$(cut -d' ' -f1 /proc/loadavg)"
bin="$build/bench"
log="$bin/bench.log"
: >"$log"

work="$(mktemp -d "${TMPDIR:-/tmp}/zask-bench.XXXXXX")"
# The screen file lives in memory where it can: the X server's writes into a
# mapped file on a disk are tracked for write-back, which no real screen's
# memory is, and that alone raised the display's share by 0.3-0.4 ms here.
screen_dir="$work"
if [[ -d /dev/shm && -w /dev/shm ]]; then
    screen_dir="$(mktemp -d /dev/shm/zask-bench.XXXXXX)"
fi
xvfb_pid=""
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
    [[ "$screen_dir" == "$work" ]] || rm -rf "$screen_dir"
}
trap cleanup EXIT

# The server picks a free display number itself and tells it on a pipe, so two
# runs never meet on one display. It resets once the last client has gone,
# so each benchmark finds it as it started: an office that set the keyboard
# focus on its own window leaves no focus behind for the next one.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$screen_dir" -nolisten tcp \
    3>"$work/display" 2>>"$log" &
xvfb_pid=$!
read -r -t 20 display_number <"$work/display" || {
    echo "run.sh: Xvfb did not start, see $log" >&2
    exit 1
}
export DISPLAY=":$display_number"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
screen_file="$screen_dir/Xvfb_screen0"

rows=()
notes=()
# run <title> <time limit in s> <program> [arguments...]: keeps the rows the
# program prints; a failure, or a program this build left out, becomes a row
# of its own.
run() {
    local title="$1" limit="$2"
    shift 2
    if [[ ! -x "$1" ]]; then
        rows+=("| $title | not built | | | $(basename "$1") is left out of this build, see cmake's summary |")
        return
    fi
    local out status=0 began=$SECONDS
    echo "== $title" >>"$log"
    out="$(timeout --kill-after=10 "$limit" "$@" 2>>"$log")" || status=$?
    # What each row costs of the 15 minutes.
    echo "== $title took $((SECONDS - began)) s" >>"$log"
    local line found=0
    while IFS= read -r line; do
        if [[ "$line" == \|* ]]; then
            rows+=("$line")
            found=1
        elif [[ -n "$line" ]]; then
            notes+=("$title: $line")
        fi
    done <<<"$out"
    if ((status != 0)); then
        rows+=("| $title | failed (exit $status) | | | see $log |")
    elif ((!found)); then
        rows+=("| $title | no figures | | | see $log |")
    fi
}

# One block a row. Trial counts keep the whole run under 15 minutes; why they
# suffice for the figures is in bench/README.md.

# Four timers wait out each of the 8 drawn delays of up to 4.99 s in turn.
run "delay accuracy" 180 "$bin/bench_delay" 8

# The real program as its own process, each trial 2-5 s of delay and a
# reaction, then its export read back: about two and a half minutes a row.
run "outside lag" 300 "$bin/bench_outsidelag" "$screen_file" 30
run "outside lag, one core busy" 300 "$bin/bench_outsidelag" "$screen_file" 30 --busy-core

# The same for a bare X client doing only what the program does for a trial:
# what this X server leaves to any client, measured in the same run.
run "server floor" 240 "$bin/bench_serverfloor" "$screen_file" 20
run "server floor, one core busy" 240 "$bin/bench_serverfloor" "$screen_file" 20 --busy-core

# The real program on weston nested in a private Xvfb of its own (not the one
# above): 30 trials and their two warm-up ones, then its export read back:
# about two and a half minutes.
run "outside lag on Wayland" 400 "$root/tests/wayland/with-compositor.sh" weston \
    "$bin/bench_waylandlag" 30

# The same on KWin 6, whose report of the target's frame the program takes,
# so its shown time is to be the true one. KWin has the presentation protocol
# from 6 on; where this machine's KWin is older (Debian 12's 5.27) or absent,
# the row runs in the Debian 13 root of scripts/debian13-root.sh, with this
# tree and its benchmarks built there in a build folder the root keeps (a
# few minutes the first time, under one after).
kwin_title="outside lag on Wayland, KWin 6"
kwin_version="$(dpkg-query -W -f='${Version}' kwin-wayland 2>/dev/null || true)"
kwin_major="$(sed -E 's/^[0-9]+://; s/[^0-9].*//' <<<"$kwin_version")"
if ((${kwin_major:-0} >= 6)); then
    run "$kwin_title" 400 "$root/tests/wayland/with-compositor.sh" kwin \
        "$bin/bench_waylandlag" 30
elif ((EUID != 0)); then
    rows+=("| $kwin_title | not run | | | this machine's KWin has no presentation protocol, and the Debian 13 root needs root |")
else
    debian13=("$BASH" "$root/scripts/debian13-root.sh")
    debian13_build=/root/zask-bench-build
    began=$SECONDS
    echo "== $kwin_title: the Debian 13 root" >>"$log"
    if "${debian13[@]}" make >>"$log" 2>&1 && "${debian13[@]}" copy-source >>"$log" 2>&1 &&
        "${debian13[@]}" run --network env ZASK_BUILD_DIR="$debian13_build" \
            bash scripts/setup.sh -DZASK_BUILD_BENCH=ON >>"$log" 2>&1; then
        echo "== $kwin_title: the Debian 13 root took $((SECONDS - began)) s" >>"$log"
        run "$kwin_title" 400 "${debian13[@]}" run dbus-run-session -- \
            tests/wayland/with-compositor.sh kwin "$debian13_build/bench/bench_waylandlag" 30
    else
        rows+=("| $kwin_title | failed (the Debian 13 root) | | | see $log |")
    fi
fi

run "idle CPU, memory, start-up" 120 "$bin/bench_idle" "$screen_file"

# The real program beside a private PulseAudio server of its own, in a private
# D-Bus session: 2 runs of 20 false starts with the theme's alert and 2 with
# the program's own sound, about two minutes.
run "false start sound" 600 "$bin/bench_falsestartsound" "$screen_file" 20 2

run "export, recording server" 60 "$bin/bench_export" 7

run "Calc export" 240 "$bin/office/bench_calcexport" 5

minutes=$(((SECONDS - started + 59) / 60))
commit="$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
# The table it replaces does not count.
if [[ -n "$(git -C "$root" status --porcelain --untracked-files=no -- . ':!bench/RESULTS.md' 2>/dev/null)" ]]; then
    commit="$commit with uncommitted changes"
fi
processor="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
{
    echo "# Benchmark results"
    echo
    echo "Written by \`bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M') UTC at commit $commit," \
        "on $(nproc) processors ($processor), Linux $(uname -r), a private Xvfb without a" \
        "window manager; load average $load_at_start at the start and" \
        "$(cut -d' ' -f1 /proc/loadavg) at the end${ZASK_BENCH_NOTE:+ ($ZASK_BENCH_NOTE)};" \
        "the run took $minutes min. What each row measures: \`bench/README.md\`."
    echo
    echo "| measure | median | max/p95 | target | how taken |"
    echo "| --- | --- | --- | --- | --- |"
    printf '%s\n' "${rows[@]}"
    if ((${#notes[@]})); then
        echo
        printf '%s\n' "${notes[@]}"
    fi
} >"$root/bench/RESULTS.md"
cat "$root/bench/RESULTS.md"
