#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# The outside rows on a kernel display: the program as built in the Debian 13
# root, on each compositor's DRM backend driving vkms in the guest of
# scripts/kernel-display.sh, booted under emulation. Prints one block of
# rows per compositor on standard output (what the runs say goes to
# standard error). Run as root.
#   bench/kdisplay.sh [COMPOSITOR...]      weston sway mutter kwin by default
# ZASK_KDISPLAY_TRIALS trials each (24). How the rows are taken:
# bench/README.md, under "On a kernel display".
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
trials="${ZASK_KDISPLAY_TRIALS:-24}"
guest="${ZASK_KDISPLAY_DIR:-$root/out/kdisplay}"
(($# > 0)) || set -- weston sway mutter kwin

bash "$root/scripts/kernel-display.sh" make >&2
for compositor in "$@"; do
    status=0
    ZASK_KDISPLAY_RUN="$guest/run" bash "$root/scripts/kernel-display.sh" run "$compositor" \
        "$trials" >&2 || status=$?
    [[ -e $guest/run/findings ]] || {
        echo "kdisplay bench: $compositor left no findings" >&2
        continue
    }
    python3 - "$compositor" "$trials" "$status" "$guest/run/findings" <<'PYTHON'
import statistics
import sys

compositor, asked, status, path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
names = {"weston": "weston", "sway": "sway", "mutter": "mutter", "kwin": "KWin"}
trials = []
for line in open(path):
    trials.append(dict(field.split("=", 1) for field in line.split()))
counted = trials
reported = [t for t in trials if "report_tick" in t]


def figures(values):
    values = sorted(values)
    p95 = values[min(len(values) - 1, round(0.95 * (len(values) - 1)))]
    return statistics.median(values), p95, values[0], values[-1]


name = names[compositor]
taken = sum(t["report"] == "taken" for t in counted)
shown = [float(t["shown_minus_true_ms"]) for t in counted]
held = sum(t["held"] == "yes" for t in trials)
redrawn = sum(int(t["armed_redrawn"]) > 0 for t in trials)
in_time = sum(t["crc"] in ("changed", "unchanged") for t in counted)
changed = sum(t["crc"] == "changed" for t in counted)
median, p95, least, most = figures(shown) if shown else (0, 0, 0, 0)
print(f"| On a kernel display (vkms, emulated), {name}: shown − true reaction time "
      f"| {median:+.3f} ms | {p95:+.3f} ms (p95), {most:+.3f} ms (max), {least:+.3f} ms (least) "
      f"| never shorter than true by more than the tick's 1 ms "
      f"| {len(counted)} trials counted of {asked} asked, {held} held every check"
      f"{'' if status == 0 else ', the run failed'}; {redrawn} with the armed screen drawn "
      f"anew before the circle; vkms's CRC of the onset's frame made in time in {in_time} "
      f"({changed} changed) |")
ages = [int(t["report_age_us"]) / 1000 for t in reported]
if ages:
    age_median, age_p95, _, age_most = figures(ages)
    print(f"|   of it, reports of the target taken ({name}) | {taken} of {len(reported)} "
          f"| | | the rest refused, {len(counted) - len(reported)} targets discarded with the "
          f"next commit; each came after its time by: median {age_median:.1f} ms, "
          f"p95 {age_p95:.1f} ms, max {age_most:.1f} ms |")
    offs = [int(t["report_minus_onset_ms"]) for t in reported]
    starts = [int(t["start_minus_onset_ms"]) for t in counted]
    print(f"|   of it, the report's own tick − the onset's tick ({name}) "
          f"| {statistics.median_low(offs):+d} ms | {min(offs):+d} … {max(offs):+d} ms (range) | 0 "
          f"| every report, taken or refused; the start tick − the onset's tick: "
          f"{min(starts):+d} … {max(starts):+d} ms |")
PYTHON
done
