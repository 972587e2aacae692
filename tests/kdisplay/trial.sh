#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# In the kernel-display guest, as root beside the session on tty1
# (tests/kdisplay/session.sh): checks that the kernel drives vkms, runs the
# trials of the job (tests/kdisplay/kdisplay_trial.py) on the session's
# compositor, and leaves its status in the run's folder: 0 where every
# trial held, else what went wrong. The guest powers off after it.
set -uo pipefail
run=/mnt/zask-run
trials="$(sed -n 's/^trials=//p' "$run/job")"
user="$(sed -n 's/^user=//p' "$run/job")"
exec > >(tee -a "$run/trial.log") 2>&1

fail() {
    echo "kernel-display guest: $*"
    echo "$*" >"$run/status"
    exit 1
}

echo "kernel-display guest: $(uname -r), $(nproc) processors"
for _ in $(seq 300); do
    [[ -e /dev/dri/card0 ]] && break
    sleep 0.1
done
[[ -e /dev/dri/card0 ]] || fail "no vkms after boot: no /dev/dri/card0 ($(lsmod | grep -c '^vkms') vkms module loaded)"
mountpoint -q /sys/kernel/debug || mount -t debugfs debugfs /sys/kernel/debug
driver="$(awk '{ print $1 }' /sys/kernel/debug/dri/0/name 2>/dev/null)"
[[ $driver == vkms ]] || fail "no vkms after boot: card0 is driven by ${driver:-nothing known}"
[[ -e /sys/kernel/debug/dri/0/crtc-0/crc/control ]] || fail "no vkms after boot: no CRC in debugfs"

python3 /src/zask/tests/kdisplay/kdisplay_trial.py --trials "$trials" --findings "$run/findings" \
    --uid "$(id -u "${user:-zask}")"
status=$?
journalctl -b --no-pager >"$run/journal.log" 2>&1 || true
echo "$status" >"$run/status"
