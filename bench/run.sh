#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the benchmarks, runs them all on a private Xvfb of its own, and
# writes their table to bench/RESULTS.md (and standard output).
#   bench/run.sh                    (build directory: $ZASK_BUILD_DIR or build/)
#   bench/run.sh --only KEY[,KEY]   only the blocks of those keys (a block's
#                                   first word below); their rows replace
#                                   the same rows in bench/RESULTS.md, the
#                                   others are kept, and a line of the
#                                   header says what was run again and when
# $ZASK_BENCH_NOTE, when set, goes into the table's header line (say what
# else ran on the machine). What the benchmarks say besides their rows goes
# to bench.log in the build directory's bench/ folder.
set -euo pipefail

arguments=("$@")
only=()
while (($#)); do
    case "$1" in
    --only)
        [[ $# -ge 2 ]] || {
            echo "run.sh: --only needs a key" >&2
            exit 2
        }
        IFS=, read -r -a keys <<<"$2"
        only+=("${keys[@]}")
        shift 2
        ;;
    *)
        echo "usage: bench/run.sh [--only KEY[,KEY...]]" >&2
        exit 2
        ;;
    esac
done

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZASK_BUILD_DIR:-$root/build}"

# The program and its office get a session bus of their own that ends with
# the run, as on a desktop, so nothing is autolaunched and left behind.
if [[ -z "${ZASK_BENCH_SESSION:-}" ]] && command -v dbus-run-session >/dev/null; then
    ZASK_BENCH_SESSION=1 exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "${arguments[@]}"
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
row_blocks=()
notes=()
titles_run=()
keys_known=()
listing=1
# run [<key>] <title> <time limit in s> <program> [arguments...]: keeps the
# rows the program prints; a failure, or a program this build left out,
# becomes a row of its own. With --only, a block whose key is not asked for
# is passed over; a block without a key is asked for by its title.
run() {
    local key="$1"
    [[ "${2:-}" =~ ^[0-9]+$ ]] || shift
    local title="$1" limit="$2"
    shift 2
    if ((listing)); then
        keys_known+=("$key")
        return
    fi
    if ((${#only[@]})); then
        local wanted=0 asked
        for asked in "${only[@]}"; do
            [[ "$asked" == "$key" ]] && wanted=1
        done
        ((wanted)) || return 0
    fi
    titles_run+=("$title")
    local block=${#titles_run[@]}
    if [[ ! -x "$1" ]]; then
        rows+=("| $title | not built | | | $(basename "$1") is left out of this build, see cmake's summary |")
        row_blocks+=("$block!")
        return
    fi
    local out status=0 began=$SECONDS
    echo "== $title" >>"$log"
    out="$(timeout --kill-after=10 "$limit" "$@" 2>>"$log")" || status=$?
    # What each row costs of the run.
    echo "== $title took $((SECONDS - began)) s" >>"$log"
    local line found=0
    while IFS= read -r line; do
        if [[ "$line" == \|* ]]; then
            rows+=("$line")
            row_blocks+=("$block")
            found=1
        elif [[ -n "$line" ]]; then
            notes+=("$title: $line")
        fi
    done <<<"$out"
    if ((status != 0)); then
        rows+=("| $title | failed (exit $status) | | | see $log |")
        row_blocks+=("$block!")
    elif ((!found)); then
        rows+=("| $title | no figures | | | see $log |")
        row_blocks+=("$block!")
    fi
}

# One block a row. Trial counts keep the whole run near 25 minutes; why they
# suffice for the figures is in bench/README.md.
benchmarks() {
    # Four timers wait out each of the 8 drawn delays of up to 4.99 s in turn.
    run delay "delay accuracy" 180 "$bin/bench_delay" 8

    # The real program as its own process, each trial 2-5 s of delay and a
    # reaction, then its export read back: about two and a half minutes a row.
    run outside "outside lag" 300 "$bin/bench_outsidelag" "$screen_file" 30
    run outside-busy "outside lag, one core busy" 300 "$bin/bench_outsidelag" "$screen_file" 30 --busy-core

    # The same under the compositing window managers of Debian's desktops on
    # X11, each started for its row on this Xvfb: what their frame adds.
    # About two and a half minutes each.
    local manager
    for manager in mutter kwin_x11 xfwm4; do
        run outside-wm "outside lag under $manager" 300 "$bin/bench_outsidelag" "$screen_file" 30 \
            --window-manager "$manager"
    done

    # The same for a bare X client doing only what the program does for a trial:
    # what this X server leaves to any client, measured in the same run.
    run floor "server floor" 240 "$bin/bench_serverfloor" "$screen_file" 20
    run floor-busy "server floor, one core busy" 240 "$bin/bench_serverfloor" "$screen_file" 20 --busy-core

    # The real program on weston nested in a private Xvfb of its own (not the one
    # above): 30 trials and their two warm-up ones, then its export read back:
    # about two and a half minutes.
    run wayland "outside lag on Wayland" 400 "$root/tests/wayland/with-compositor.sh" weston \
        "$bin/bench_waylandlag" 30

    # The same on KWin 6, whose report of the target's frame the program
    # takes, so its shown time is to be the true one. KWin has the
    # presentation protocol from 6 on; where this machine's KWin is older
    # (Debian 12's 5.27) or absent, the row runs in the Debian 13 root, with
    # this tree and its benchmarks built there (bench/in-debian13.sh): a few
    # minutes more the first time, seconds after.
    local kwin_major
    kwin_major="$(dpkg-query -W -f='${Version}' kwin-wayland 2>/dev/null |
        sed -E 's/^[0-9]+://; s/[^0-9].*//')" || true
    if ((${kwin_major:-0} >= 6)); then
        run wayland-kwin "outside lag on Wayland, KWin 6" 400 \
            "$root/tests/wayland/with-compositor.sh" kwin "$bin/bench_waylandlag" 30
    else
        run wayland-kwin "outside lag on Wayland, KWin 6" 900 "$root/bench/in-debian13.sh" \
            tests/wayland/with-compositor.sh kwin bench_waylandlag 30
    fi

    run idle "idle CPU, memory, start-up" 120 "$bin/bench_idle" "$screen_file"

    # The real program beside a private PulseAudio server of its own, in a private
    # D-Bus session: 2 runs of 20 false starts with the theme's alert and 2 with
    # the program's own sound, about two minutes.
    run sound "false start sound" 600 "$bin/bench_falsestartsound" "$screen_file" 20 2

    run export "export, recording server" 60 "$bin/bench_export" 7

    run calc "Calc export" 240 "$bin/office/bench_calcexport" 5
}

benchmarks
for asked in "${only[@]}"; do
    known=0
    for key in "${keys_known[@]}"; do
        [[ "$key" == "$asked" ]] && known=1
    done
    if ((!known)); then
        echo "run.sh: no block has the key $asked; the keys: $(printf '%s\n' "${keys_known[@]}" | sort -u | tr '\n' ' ')" >&2
        exit 2
    fi
done
if ((${#only[@]})) && [[ ! -f "$root/bench/RESULTS.md" ]]; then
    echo "run.sh: --only replaces rows of bench/RESULTS.md, and there is none yet" >&2
    exit 2
fi
listing=0
benchmarks

minutes=$(((SECONDS - started + 59) / 60))
commit="$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
# The table it replaces does not count.
if [[ -n "$(git -C "$root" status --porcelain --untracked-files=no -- . ':!bench/RESULTS.md' 2>/dev/null)" ]]; then
    commit="$commit with uncommitted changes"
fi
processor="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
results="$root/bench/RESULTS.md"
machine="on $(nproc) processors ($processor), Linux $(uname -r)"
load="load average $load_at_start at the start and $(cut -d' ' -f1 /proc/loadavg) at the end${ZASK_BENCH_NOTE:+ ($ZASK_BENCH_NOTE)}"

if ((!${#only[@]})); then
    {
        echo "# Benchmark results"
        echo
        echo "Written by \`bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M') UTC at commit $commit," \
            "$machine, a private Xvfb without a window manager save where a row names one;" \
            "$load; the run took $minutes min. What each row measures: \`bench/README.md\`."
        echo
        echo "| measure | median | max/p95 | target | how taken |"
        echo "| --- | --- | --- | --- | --- |"
        printf '%s\n' "${rows[@]}"
        if ((${#notes[@]})); then
            echo
            printf '%s\n' "${notes[@]}"
        fi
    } >"$results"
    cat "$results"
    exit 0
fi

# Only some blocks ran. A block that failed leaves the table as it was: its
# old figures, whatever they were, are not replaced by nothing.
for block in "${row_blocks[@]}"; do
    if [[ "$block" == *! ]]; then
        printf '%s\n' "${rows[@]}"
        echo "run.sh: a block failed, bench/RESULTS.md is left as it was; see $log" >&2
        exit 1
    fi
done

# A row and the "  of it" rows under it are one group, named by the first
# row's measure. Each group this run wrote replaces the old group of that
# name where it stands; a group the table did not have yet goes after the
# last one its block replaced, or at the table's end.
measure_of() {
    local cell="${1#| }"
    printf '%s' "${cell%% | *}"
}
is_part() {
    [[ "$1" == "|   "* ]]
}
new_groups=()
new_names=()
new_blocks=()
for i in "${!rows[@]}"; do
    if is_part "${rows[i]}" && ((${#new_groups[@]})); then
        new_groups[-1]+=$'\n'"${rows[i]}"
    else
        new_groups+=("${rows[i]}")
        new_names+=("$(measure_of "${rows[i]}")")
        new_blocks+=("${row_blocks[i]}")
    fi
done

header=()
old_groups=()
old_notes=()
part=header
while IFS= read -r line; do
    case "$part" in
    header)
        if [[ "$line" == "| measure |"* ]]; then
            part=table
        else
            header+=("$line")
        fi
        ;;
    table)
        if [[ "$line" == "| --- |"* ]]; then
            continue
        elif [[ "$line" == \|* ]]; then
            if is_part "$line" && ((${#old_groups[@]})); then
                old_groups[-1]+=$'\n'"$line"
            else
                old_groups+=("$line")
            fi
        else
            part=notes
        fi
        ;;
    notes)
        [[ -n "$line" ]] && old_notes+=("$line")
        ;;
    esac
done <"$results"

used=()
merged=()
last_of_block=()
for old in "${old_groups[@]}"; do
    name="$(measure_of "$old")"
    replaced=0
    for j in "${!new_names[@]}"; do
        if [[ "${new_names[j]}" == "$name" && -z "${used[j]:-}" ]]; then
            merged+=("${new_groups[j]}")
            used[j]=1
            last_of_block[${new_blocks[j]}]=$((${#merged[@]} - 1))
            replaced=1
            break
        fi
    done
    ((replaced)) || merged+=("$old")
done
for j in "${!new_groups[@]}"; do
    [[ -z "${used[j]:-}" ]] || continue
    at="${last_of_block[${new_blocks[j]}]:-}"
    if [[ -n "$at" ]]; then
        merged=("${merged[@]:0:at+1}" "${new_groups[j]}" "${merged[@]:at+1}")
        for b in "${!last_of_block[@]}"; do
            ((last_of_block[b] > at)) && last_of_block[b]=$((last_of_block[b] + 1))
        done
        last_of_block[${new_blocks[j]}]=$((at + 1))
    else
        merged+=("${new_groups[j]}")
        last_of_block[${new_blocks[j]}]=$((${#merged[@]} - 1))
    fi
done

# The notes of the blocks run again are theirs now.
notes_kept=()
for note in "${old_notes[@]}"; do
    keep=1
    for title in "${titles_run[@]}"; do
        [[ "$note" == "$title: "* ]] && keep=0
    done
    ((keep)) && notes_kept+=("$note")
done

# The header says what was run again, when and how; a later run of the same
# keys stands in for an earlier one's line.
selection="$(IFS=,; printf '%s' "${only[*]}")"
refreshed="Rows run again by \`bench/run.sh --only $selection\` ($(IFS=';'; printf '%s' "${titles_run[*]}" | sed 's/;/, /g')) on $(date -u '+%Y-%m-%d %H:%M') UTC at commit $commit, $machine; $load; it took $minutes min."
header_kept=()
for line in "${header[@]}"; do
    [[ "$line" == "Rows run again by \`bench/run.sh --only $selection\` "* ]] || header_kept+=("$line")
done
# The header ends in the blank line before the table.
while ((${#header_kept[@]})) && [[ -z "${header_kept[-1]}" ]]; do
    unset 'header_kept[-1]'
done
{
    printf '%s\n' "${header_kept[@]}"
    echo
    echo "$refreshed"
    echo
    echo "| measure | median | max/p95 | target | how taken |"
    echo "| --- | --- | --- | --- | --- |"
    printf '%s\n' "${merged[@]}"
    if ((${#notes_kept[@]} + ${#notes[@]})); then
        echo
        printf '%s\n' "${notes_kept[@]}" "${notes[@]}"
    fi
} >"$results"
cat "$results"
