#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs every benchmark on a private Xvfb of its own and prints one Markdown
# table of the figures. Builds the benchmarks first if they are not built.
#   bench/run.sh            (build directory: $ZASK_BUILD_DIR or build/)
# What the benchmarks say besides their rows goes to bench.log in the build
# directory's bench/ folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZASK_BUILD_DIR:-$root/build}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
# The whole tree: the benchmarks run the program's own window, export and
# Calc server, and a benchmark left out of this build is skipped below.
cmake --build "$build" --parallel 2 >&2

bin="$build/bench"
log="$bin/bench.log"
: >"$log"

work="$(mktemp -d "${TMPDIR:-/tmp}/zask-bench.XXXXXX")"
# The screen file lives in memory where it can: the X server's writes into a
# mapped file on a disk are tracked for write-back, which no real screen's
# memory is, and that alone raised the display lag's median by 0.3-0.4 ms here.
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
# runs never meet on one display.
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
screen_file="$screen_dir/Xvfb_screen0"

rows=()
notes=()
# run <title> <time limit in s> <command...>: keeps the rows the command
# prints; a failure becomes a row of its own.
run() {
    local title="$1" limit="$2"
    shift 2
    local out status=0
    echo "== $title" >>"$log"
    out="$(timeout --kill-after=10 "$limit" "$@" 2>>"$log")" || status=$?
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

# run_on_one_processor <title> <time limit in s> <command...>: as run, with
# the X server and the command sharing the first processor, so that no hop of
# the press wakes the other one; the rows say so.
one_processor="$(taskset -pc "$$" | sed 's/.*: //; s/[,-].*//')"
run_on_one_processor() {
    local title="$1" limit="$2" before=${#rows[@]}
    shift 2
    local all_processors
    all_processors="$(taskset -pc "$xvfb_pid" | sed 's/.*: //')"
    taskset -apc "$one_processor" "$xvfb_pid" >/dev/null
    run "$title" "$limit" taskset -c "$one_processor" "$@"
    taskset -apc "$all_processors" "$xvfb_pid" >/dev/null
    local i
    for ((i = before; i < ${#rows[@]}; ++i)); do
        rows[i]="$(sed 's/^| \([^|]*[^ ]\) |/| \1, X server and program on one processor |/' <<<"${rows[i]}")"
    done
}

# Four timers wait out each of the 10 drawn delays of up to 4.99 s in turn.
run "delay accuracy" 240 "$bin/bench_delay" 10
run "display lag" 90 "$bin/bench_displaylag" "$screen_file" 30
run "display lag, flushed at once" 60 "$bin/bench_displaylag" "$screen_file" 15 --flush-at-once
run "input lag" 150 "$bin/bench_inputlag" "$screen_file" 100
run_on_one_processor "input lag, one processor" 150 "$bin/bench_inputlag" "$screen_file" 100
run "wake-up chain" 150 "$bin/bench_wakeup" 100
# The real program as its own process, each trial 2-5 s of delay and a
# reaction: about seven minutes for the 102 trials of a run.
if [[ -x "$bin/bench_outsidelag" ]]; then
    run "outside lag" 900 "$bin/bench_outsidelag" "$screen_file" 100
    run "outside lag, one core busy" 900 "$bin/bench_outsidelag" "$screen_file" 100 --busy-core
fi
# The same for a bare X client doing only what the program does for a trial:
# what this X server leaves to any client, measured in the same hour.
if [[ -x "$bin/bench_serverfloor" ]]; then
    run "server floor" 900 "$bin/bench_serverfloor" "$screen_file" 100
    run "server floor, one core busy" 900 "$bin/bench_serverfloor" "$screen_file" 100 --busy-core
fi
# --- The outside row on Wayland -------------------------------------------
# The real program on weston nested in a private Xvfb of its own (not the one
# above), with a session bus of its own: 48 trials and their two warm-up
# ones, about four minutes.
if [[ -x "$bin/bench_waylandlag" ]] && command -v weston >/dev/null &&
    command -v dbus-run-session >/dev/null; then
    run "outside lag on Wayland" 600 dbus-run-session -- \
        "$root/tests/wayland/with-compositor.sh" weston "$bin/bench_waylandlag" 48
fi
# ---------------------------------------------------------------------------
run "idle CPU, memory, start-up" 120 "$bin/bench_idle" "$screen_file"
if [[ -x "$bin/bench_export" ]]; then
    run "export, recording server" 60 "$bin/bench_export" 7
fi
# The office benchmark, when built, prints rows of the same table.
if [[ -d "$bin/office" ]]; then
    while IFS= read -r office; do
        run "$(basename "$office")" 240 "$office"
    done < <(find "$bin/office" -maxdepth 1 -type f -perm -u+x -name 'bench*' | sort)
fi

echo "| measure | median | max/p95 | target | how taken |"
echo "| --- | --- | --- | --- | --- |"
printf '%s\n' "${rows[@]}"
if ((${#notes[@]})); then
    echo
    printf '%s\n' "${notes[@]}"
fi
