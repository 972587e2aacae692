#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs one benchmark in the Debian 13 root of scripts/debian13-root.sh, for a
# row that wants what this machine's release lacks (KWin 6). Run as root.
#   bench/in-debian13.sh COMMAND [ARGUMENT...]
# The root is made when absent and gets this tree as it is now, its packages
# from scripts/setup.sh and its build, benchmarks included, in a folder of
# the root's own outside the tree's copy, so the next run builds only what
# changed. COMMAND runs in the tree's copy, in a session bus of its own,
# with the benchmarks of that build on its PATH; what the preparation says
# goes to standard error, and the command's standard output is the rows.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
debian13=(bash "$root/scripts/debian13-root.sh")
build=/root/zask-bench-build

(($# > 0)) || {
    echo "usage: bench/in-debian13.sh COMMAND [ARGUMENT...]" >&2
    exit 2
}
((EUID == 0)) || {
    echo "in-debian13: the Debian 13 root needs root" >&2
    exit 1
}
began=$SECONDS
{
    "${debian13[@]}" make
    "${debian13[@]}" copy-source
    "${debian13[@]}" run --network env ZASK_BUILD_DIR="$build" \
        bash scripts/setup.sh -DZASK_BUILD_BENCH=ON
} >&2
echo "in-debian13: the root ready in $((SECONDS - began)) s" >&2
exec "${debian13[@]}" run env PATH="$build/bench:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin" \
    dbus-run-session -- "$@"
