#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian 13 root is never removed through a mount: with a file system
# mounted in it, as a bound /dev would be, `remove` refuses and leaves both
# the mount and what lies beneath it; once nothing is mounted it removes the
# root. Runs in a mount namespace of its own, so nothing it mounts is seen or
# left behind outside. Needs root.
#   tst_debian13rootremoval.sh <scripts/debian13-root.sh>
set -euo pipefail
script=$1

if [[ ${2:-} != --in-namespace ]]; then
    # In a chroot, as in the Debian 13 root, / is no mount point whose
    # propagation could be changed; the root's own namespace is private.
    propagation=private
    mountpoint -q / || propagation=unchanged
    exec unshare --mount --propagation "$propagation" -- \
        bash "${BASH_SOURCE[0]}" "$script" --in-namespace
fi

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work="$(mktemp -d "${TMPDIR:-/tmp}/zask-root-removal.XXXXXX")"
root="$work/debian13"
cleanup() {
    umount "$root/dev" 2>/dev/null || true
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
mkdir -p "$root/dev" "$root/etc"
touch "$root/.zask-root-complete" "$root/etc/hostname"
mount -t tmpfs tmpfs "$root/dev"
touch "$root/dev/null-of-the-machine"

if ZASK_DEBIAN13_ROOT="$root" bash "$script" remove 2>"$work/refusal"; then
    fail "the root was removed with a mount in it"
fi
grep -q "still has mounts" "$work/refusal" || fail "no reason given: $(cat "$work/refusal")"
[[ -e "$root/dev/null-of-the-machine" ]] || fail "a file beneath the mount was deleted"
[[ -e "$root/etc/hostname" ]] || fail "the root was partly removed"

umount "$root/dev"
ZASK_DEBIAN13_ROOT="$root" bash "$script" remove || fail "the root without mounts was kept"
[[ ! -e "$root" ]] || fail "the root is still there"
echo PASS
