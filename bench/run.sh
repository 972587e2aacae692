#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the benchmarks, runs them all on a private Xvfb of its own, and
# writes their rows to bench/RESULTS.md (and standard output): one section a
# block, each saying when, at which commit and under what load it was taken.
#   bench/run.sh                    (build directory: $ZASK_BUILD_DIR or build/)
#   bench/run.sh --only KEY[,KEY]   only the blocks of those keys (a block's
#                                   first word below); their sections stand
#                                   in for the ones of the same blocks, the
#                                   other sections are kept as they are
# $ZASK_BENCH_NOTE, when set, goes into each section's line (say what else
# ran on the machine). What the benchmarks say besides their rows goes to
# bench.log in the build directory's bench/ folder.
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

# A display number the server picks itself, so two runs never meet on one
# display. It resets once the last client has gone, so each benchmark finds
# it as it started: an office that set the keyboard focus on its own window
# leaves no focus behind for the next one.
# shellcheck source=scripts/private-xvfb.sh
source "$root/scripts/private-xvfb.sh"
start_private_xvfb "$work" "$log" -fbdir "$screen_dir" || {
    echo "run.sh: Xvfb did not start, see $log" >&2
    exit 1
}
export DISPLAY=":$display_number"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
screen_file="$screen_dir/Xvfb_screen0"

commit="$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
# The results it rewrites do not count.
if [[ -n "$(git -C "$root" status --porcelain --untracked-files=no -- . ':!bench/RESULTS.md' 2>/dev/null)" ]]; then
    commit="$commit with uncommitted changes"
fi
processor="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
machine="on $(nproc) processors ($processor), Linux $(uname -r)"
results="$root/bench/RESULTS.md"
sections="$work/sections"
mkdir "$sections"
loadavg() { cut -d' ' -f1 /proc/loadavg; }
# Where a block's section of this run is written, by its title.
section_file() { printf '%s/%s' "$sections" "$(printf '%s' "$1" | tr -c 'A-Za-z0-9' '_')"; }

titles_known=()
keys_known=()
failed=()
listing=1
# run [<key>] <title> <time limit in s> <program> [arguments...]: writes the
# block's section, its title, when, at which commit and under what load it
# was taken, and the rows the program prints; a failure, or a program this
# build left out, becomes a row of its own. With --only, a block whose key is
# not asked for is passed over; a block without a key is asked for by its
# title.
run() {
    local key="$1"
    [[ "${2:-}" =~ ^[0-9]+$ ]] || shift
    local title="$1" limit="$2"
    shift 2
    if ((listing)); then
        keys_known+=("$key")
        titles_known+=("$title")
        return
    fi
    if ((${#only[@]})); then
        local wanted=0 asked
        for asked in "${only[@]}"; do
            [[ "$asked" == "$key" ]] && wanted=1
        done
        ((wanted)) || return 0
    fi
    local section rows=() notes=() status=0 began=$SECONDS load_before out line
    section="$(section_file "$title")"
    load_before="$(loadavg)"
    if [[ ! -x "$1" ]]; then
        rows+=("| $title | not built | | | $(basename "$1") is left out of this build, see cmake's summary |")
        status=127
    else
        echo "== $title" >>"$log"
        out="$(timeout --kill-after=10 "$limit" "$@" 2>>"$log")" || status=$?
        # What each row costs of the run.
        echo "== $title took $((SECONDS - began)) s" >>"$log"
        while IFS= read -r line; do
            if [[ "$line" == \|* ]]; then
                rows+=("$line")
            elif [[ -n "$line" ]]; then
                notes+=("$line")
            fi
        done <<<"$out"
        if ((status != 0)); then
            rows+=("| $title | failed (exit $status) | | | see $log |")
        elif ((!${#rows[@]})); then
            rows+=("| $title | no figures | | | see $log |")
            status=1
        fi
    fi
    ((status == 0)) || failed+=("$title")
    {
        echo "## $title"
        echo
        echo "Taken by \`bench/run.sh\` (\`--only $key\`) on $(date -u '+%Y-%m-%d %H:%M') UTC" \
            "at commit $commit, $machine; load average $load_before at the start and" \
            "$(loadavg) at the end${ZASK_BENCH_NOTE:+ ($ZASK_BENCH_NOTE)}; $((SECONDS - began)) s."
        echo
        echo "| measure | median | max/p95 | target | counts and conditions |"
        echo "| --- | --- | --- | --- | --- |"
        printf '%s\n' "${rows[@]}"
        if ((${#notes[@]})); then
            echo
            printf '%s\n' "${notes[@]}"
        fi
    } >"$section"
}

# A section of the results as they stand, by its block's title; nothing
# where they have none.
section_of() {
    [[ -f "$results" ]] || return 0
    awk -v heading="## $1" '
        $0 == heading { inside = 1; print; next }
        /^## / { inside = 0 }
        inside { print }' "$results"
}

# Whether the block of this title failed in this run.
has_failed() {
    local title
    for title in "${failed[@]}"; do
        [[ "$title" == "$1" ]] && return 0
    done
    return 1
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

    # The program on each compositor's DRM backend on a kernel display, in the
    # guest of scripts/kernel-display.sh (as root): 24 trials in one boot per
    # compositor, about four minutes each, and the guest made first where
    # there is none (some minutes more).
    run kdisplay "on a kernel display" 2700 "$root/bench/kdisplay.sh"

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
listing=0
benchmarks

# The results are the blocks' sections in the blocks' order: the ones taken
# now, and the others as they stood. With --only, a block that failed keeps
# the section of its last run where it has one, so its figures are not
# replaced by nothing.
joined="$work/RESULTS.md"
{
    echo "# Benchmark results"
    echo
    echo "Written by \`bench/run.sh\`, one section a block, each taken on a private Xvfb" \
        "without a window manager save where a row names one. What each row measures:" \
        "\`bench/README.md\`, under the row's measure."
    for title in "${titles_known[@]}"; do
        section="$(section_file "$title")"
        # Its trailing blank lines go with the command substitution.
        old="$(section_of "$title")"
        if [[ -f "$section" ]] && ! { ((${#only[@]})) && [[ -n "$old" ]] && has_failed "$title"; }; then
            echo
            cat "$section"
        elif [[ -n "$old" ]]; then
            echo
            printf '%s\n' "$old"
        fi
    done
} >"$joined"
cp "$joined" "$results"
cat "$results"
if ((${#failed[@]})); then
    echo "run.sh: failed: $(printf '%s; ' "${failed[@]}")see $log" >&2
    exit 1
fi
