#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# A Debian 13 root beside this machine's own release, for building and testing
# Zask there. Run as root.
#
#   bash scripts/debian13-root.sh make            makes the root when it is absent
#   bash scripts/debian13-root.sh copy-source     puts this tree into it as /src/zask
#   bash scripts/debian13-root.sh run [--network] COMMAND...
#                                                 runs COMMAND in /src/zask in it
#   bash scripts/debian13-root.sh remove          removes it
#
# The root lives in out/debian13/ (or $ZASK_DEBIAN13_ROOT) and is kept for the
# next run. Its packages come from the mirror this machine's apt uses (or
# $ZASK_DEBIAN_MIRROR).
#
# A command runs in namespaces of its own: its /proc, /sys and /dev mounts
# exist only in its mount namespace and go with it however it ends, and its
# processes end with it. Without --network it also has a network of its own
# with only loopback, so its X servers, buses and sockets never meet the
# machine's, not even on the abstract socket namespace.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${ZASK_DEBIAN13_ROOT:-$repo/out/debian13}"
release=trixie

die() {
    echo "debian13-root: $*" >&2
    exit 1
}

# The mount points at or below the root, as this namespace sees them.
mounts_in_root() {
    awk -v dir="$1" '$2 == dir || index($2, dir "/") == 1 { print $2 }' /proc/mounts
}

# Deletes a root, never through a mount: a removal through a bound /dev
# deletes the machine's own devices.
remove_tree() {
    local dir=$1
    [[ -e $dir ]] || return 0
    dir="$(realpath "$dir")"
    [[ $dir != / ]] || die "refusing to remove /"
    if [[ -n "$(mounts_in_root "$dir")" ]]; then
        die "$dir still has mounts, not removed: $(mounts_in_root "$dir" | tr '\n' ' ')"
    fi
    rm -rf --one-file-system "$dir"
}

# The first Debian archive this machine's apt takes its packages from.
machine_mirror() {
    local uri
    uri="$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }')"
    if [[ -z $uri ]]; then
        uri="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }')"
    fi
    [[ -n $uri ]] || die "no Debian mirror in this machine's apt sources; set ZASK_DEBIAN_MIRROR"
    echo "$uri"
}

make_root() {
    if [[ -e $target/.zask-root-complete ]]; then
        return 0
    fi
    if ! command -v debootstrap >/dev/null; then
        apt-get update
        apt-get install -y --no-install-recommends debootstrap
    fi
    local mirror="${ZASK_DEBIAN_MIRROR:-$(machine_mirror)}"
    local partial="$target.partial"
    remove_tree "$partial"
    mkdir -p "$(dirname "$target")"
    echo "debian13-root: making a Debian 13 root in $target"
    debootstrap --variant=minbase "$release" "$partial" "$mirror"
    # Packages installed into the root start no services of the machine's.
    printf '#!/bin/sh\nexit 101\n' >"$partial/usr/sbin/policy-rc.d"
    chmod 755 "$partial/usr/sbin/policy-rc.d"
    remove_tree "$target"
    mv "$partial" "$target"
    touch "$target/.zask-root-complete"
}

# The tree as it is now, uncommitted changes included, without its builds.
copy_source() {
    [[ -e $target/.zask-root-complete ]] || die "no root in $target; make it first"
    local dest="$target/src/zask"
    remove_tree "$dest"
    mkdir -p "$dest"
    git clone --quiet --no-hardlinks "$repo" "$dest"
    # Files deleted but not yet committed are left out.
    # shellcheck disable=SC2016
    (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
        tar --null -T - -cf -) | tar -C "$dest" -xf -
}

run_in_root() {
    local network=0
    if [[ ${1:-} == --network ]]; then
        network=1
        shift
    fi
    (($# > 0)) || die "run needs a command"
    [[ -d $target/src/zask ]] || die "no source in the root; copy it first"
    cp -L /etc/resolv.conf "$target/etc/resolv.conf" 2>/dev/null || true

    local namespaces=(--mount --pid --ipc --uts --fork)
    ((network)) || namespaces+=(--net)
    # shellcheck disable=SC2016
    unshare "${namespaces[@]}" -- bash -euc '
        target=$1 network=$2
        shift 2
        ((network)) || ip link set lo up
        mount -t proc proc "$target/proc"
        mount -t sysfs sysfs "$target/sys"
        mount --rbind /dev "$target/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$target/dev/shm"
        exec chroot "$target" /usr/bin/env -i \
            HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            bash -c "cd /src/zask && exec \"\$@\"" bash "$@"
    ' bash "$target" "$network" "$@"
}

case "${1:-}" in
make) make_root ;;
copy-source) copy_source ;;
run)
    shift
    run_in_root "$@"
    ;;
remove) remove_tree "$target" ;;
*) die "usage: $0 make | copy-source | run [--network] COMMAND... | remove" ;;
esac
