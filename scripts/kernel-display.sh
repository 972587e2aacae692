#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# The program on a kernel display: a virtual machine made from the Debian 13
# root (scripts/debian13-root.sh), whose own kernel drives the kernel's
# virtual display, vkms, as a graphics card is driven, with a compositor on
# its DRM backend. Run as root.
#
#   bash scripts/kernel-display.sh make        makes the guest when it is absent or stale,
#                                              and first the root and the program's build
#                                              in it where they are absent
#   bash scripts/kernel-display.sh build       puts this tree into the root and builds it
#                                              there (scripts/setup.sh), afresh
#   bash scripts/kernel-display.sh run COMPOSITOR [TRIALS]
#                                              one boot: the program built in the root,
#                                              TRIALS trials (1) on weston, sway, mutter
#                                              or kwin, then the guest powers off
#   bash scripts/kernel-display.sh remove      removes the guest
#
# `run` exits 77 where the guest or the program's build is missing, for
# ctest to skip; with $ZASK_KDISPLAY_REQUIRED set, 1. The guest lives in
# out/kdisplay/ (or $ZASK_KDISPLAY_DIR): its disk image, kernel and initrd,
# kept for the next run and made again when the root's packages or the
# guest's recipe (scripts/kernel-display/guest.sh) change. A boot never
# writes the image. Each run's account is in out/kdisplay/run/ (or
# $ZASK_KDISPLAY_RUN, for boots side by side): the serial
# console (console.log), the compositor's log, the program's account and
# the trial's (trial.log), and the trial's findings (findings).
#
# QEMU runs under TCG emulation, as these machines boot no stock kernel
# under KVM, with a CPU model whose instructions Mesa's software renderer
# generates only ones TCG runs. The guest reads the tree and the program's
# build from the root's copy over a read-only 9p share, and writes its
# account to the run's folder over another.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
root="${ZASK_DEBIAN13_ROOT:-$repo/out/debian13}"
guest="${ZASK_KDISPLAY_DIR:-$repo/out/kdisplay}"
debian13=(bash "$repo/scripts/debian13-root.sh")
# Boot, trials and power off, under emulation on a busy machine.
boot_timeout="${ZASK_KDISPLAY_TIMEOUT:-900}"

die() {
    echo "kernel-display: $*" >&2
    exit 1
}

# What the guest is made from: its recipe and the root's packages, but for
# the program's own, which the package check installs and removes again.
recipe_stamp() {
    {
        cat "$repo/scripts/kernel-display/guest.sh"
        dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' |
            awk '$1 == "ii" && $2 !~ /^zask/'
    } | sha256sum | awk '{ print $1 }'
}

program_built() {
    [[ -x $root/src/zask/build/window/zask ]]
}

guest_is_current() {
    [[ -e $guest/.zask-guest-complete && -e $root/.zask-root-complete ]] &&
        [[ "$(cat "$guest/.zask-guest-complete")" == "$(recipe_stamp)" ]]
}

# The root with its packages and this tree built in it.
prepare_root() {
    "${debian13[@]}" make
    "${debian13[@]}" copy-source
    "${debian13[@]}" run --network bash scripts/setup.sh
}

make_guest() {
    guest_is_current && return 0
    command -v mkfs.ext4 >/dev/null || die "mkfs.ext4 missing (e2fsprogs)"
    local started=$SECONDS stamp
    stamp="$(recipe_stamp)"
    local tree="$guest/tree.partial"
    echo "kernel-display: making the guest in $guest"
    mkdir -p "$guest"
    rm -f "$guest/.zask-guest-complete"
    remove_copy "$tree"
    # A copy of the root without its copy of the tree, which the guest gets
    # over its share; the copy keeps the root the suite runs in as it is.
    mkdir -p "$tree"
    tar -C "$root" --one-file-system --exclude=./src/zask --exclude=./root/zask-bench-build \
        -cf - . | tar -C "$tree" -xf -
    mkdir -p "$tree/src/zask"
    cp "$repo/scripts/kernel-display/guest.sh" "$tree/root/guest.sh"
    ZASK_DEBIAN13_ROOT="$tree" "${debian13[@]}" run --network bash /root/guest.sh
    rm -f "$tree/root/guest.sh" "$tree/.zask-root-complete"
    local kernel
    kernel="$(cd "$tree/lib/modules" && ls -1 | sort -V | tail -n 1)"
    [[ -e $tree/lib/modules/$kernel/updates/vkms.ko ]] || die "vkms was not built for $kernel"
    cp "$tree/boot/vmlinuz-$kernel" "$guest/vmlinuz.partial"
    cp "$tree/boot/initrd.img-$kernel" "$guest/initrd.img.partial"
    # Room for the logs and caches a boot writes, which go with the boot.
    local size_mb
    size_mb=$(($(du -sm --apparent-size "$tree" | awk '{ print $1 }') * 5 / 4 + 1024))
    rm -f "$guest/disk.img.partial"
    mkfs.ext4 -q -F -L zask-kdisplay -d "$tree" "$guest/disk.img.partial" "${size_mb}M"
    remove_copy "$tree"
    for part in vmlinuz initrd.img disk.img; do
        mv "$guest/$part.partial" "$guest/$part"
    done
    echo "$stamp" >"$guest/.zask-guest-complete"
    echo "kernel-display: the guest made in $((SECONDS - started)) s"
}

# The root's copy goes as the root does, never through a mount.
remove_copy() {
    [[ -e $1 ]] || return 0
    ZASK_DEBIAN13_ROOT="$1" "${debian13[@]}" remove
}

qemu_pid=""
end_qemu() {
    if [[ -n $qemu_pid ]] && kill -0 "$qemu_pid" 2>/dev/null; then
        kill "$qemu_pid" 2>/dev/null || true
        wait "$qemu_pid" 2>/dev/null || true
    fi
    qemu_pid=""
}

run_guest() {
    local compositor="${1:-}" trials="${2:-1}"
    case "$compositor" in
    weston | sway | mutter | kwin) ;;
    *) die "usage: $0 run weston|sway|mutter|kwin [TRIALS]" ;;
    esac
    [[ $trials =~ ^[1-9][0-9]*$ ]] || die "TRIALS is a count: $trials"
    # A trial with nothing to run is skipped, but not where it was asked for.
    local missing=77
    [[ -z ${ZASK_KDISPLAY_REQUIRED:-} ]] || missing=1
    guest_is_current || {
        echo "kernel-display: no guest made, or made from another root; bash $0 make" >&2
        exit "$missing"
    }
    program_built || {
        echo "kernel-display: no program built in the root; bash $0 build" >&2
        exit "$missing"
    }
    if ! command -v qemu-system-x86_64 >/dev/null; then
        apt-get install -y -o DPkg::Lock::Timeout=900 --no-install-recommends qemu-system-x86
    fi

    local run="${ZASK_KDISPLAY_RUN:-$guest/run}"
    rm -rf "$run"
    mkdir -p "$run"
    # The session's user writes the compositor's log there too.
    chmod 1777 "$run"
    # KWin asks logind to activate its session, which only root may.
    local user=zask
    [[ $compositor != kwin ]] || user=root
    printf 'compositor=%s\ntrials=%s\nuser=%s\n' "$compositor" "$trials" "$user" >"$run/job"
    trap end_qemu EXIT
    local started=$SECONDS
    # The disk is a snapshot: what the boot writes goes with it.
    qemu-system-x86_64 -nodefaults -no-reboot -accel tcg,thread=multi -cpu Nehalem \
        -smp "${ZASK_KDISPLAY_CPUS:-4}" -m 3072 \
        -kernel "$guest/vmlinuz" -initrd "$guest/initrd.img" \
        -append "root=/dev/vda rw console=ttyS0 i8042.nokbd i8042.noaux quiet" \
        -drive "file=$guest/disk.img,if=virtio,format=raw,snapshot=on" \
        -virtfs "local,path=$root/src/zask,mount_tag=zasksrc,security_model=none,readonly=on" \
        -virtfs "local,path=$run,mount_tag=zaskrun,security_model=none" \
        -vga none -display none -nic none -serial "file:$run/console.log" \
        >"$run/qemu.log" 2>&1 &
    qemu_pid=$!
    local deadline=$((SECONDS + boot_timeout))
    while kill -0 "$qemu_pid" 2>/dev/null; do
        if ((SECONDS >= deadline)); then
            end_qemu
            echo "kernel-display: the guest did not power off within $boot_timeout s;" \
                "its console:" >&2
            tail -n 40 "$run/console.log" >&2 || true
            exit 1
        fi
        sleep 1
    done
    local qemu_status=0
    wait "$qemu_pid" || qemu_status=$?
    qemu_pid=""
    echo "kernel-display: the guest ran $((SECONDS - started)) s"
    ((qemu_status == 0)) || {
        cat "$run/qemu.log" >&2
        die "qemu ended with $qemu_status"
    }
    [[ -e $run/trial.log ]] && cat "$run/trial.log"
    if [[ ! -e $run/status ]]; then
        echo "kernel-display: the guest left no status; its console:" >&2
        tail -n 40 "$run/console.log" >&2 || true
        exit 1
    fi
    local status
    status="$(cat "$run/status")"
    if [[ $status != 0 ]]; then
        echo "kernel-display: the trial failed ($status); the compositor's log:" >&2
        tail -n 60 "$run/compositor.log" >&2 2>/dev/null || true
        exit 1
    fi
}

main() {
    case "${1:-}" in
    make)
        [[ -e $root/.zask-root-complete ]] && program_built || prepare_root
        make_guest
        ;;
    build) prepare_root ;;
    run)
        shift
        run_guest "$@"
        ;;
    remove)
        remove_copy "$guest/tree.partial"
        rm -rf --one-file-system "$guest"
        ;;
    *) die "usage: $0 make | build | run COMPOSITOR [TRIALS] | remove" ;;
    esac
}

# Bash reads a script as it runs it: with the exit on the line of the call,
# a change to this file during a run of minutes cannot reach that run.
main "$@"; exit
