#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sets everything up, builds, checks every file's licence, and runs every
# test: once in the normal build, then again in a build with AddressSanitizer
# and UndefinedBehaviorSanitizer; then builds the Debian packages and checks
# them installed. On Debian 12 it then runs the suite and the package check
# once more on Debian 13, in a root of its own (scripts/test-debian13.sh).
# Last, one trial on each compositor's DRM backend on a kernel display, in a
# guest made from that root (scripts/kernel-display.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The normal build has the benchmarks too, so a change that breaks them shows
# here; ctest runs the outside row's through for one trial, none measures.
ZASK_BUILD_DIR="$root/build" bash "$root/scripts/setup.sh" -DZASK_BUILD_BENCH=ON

# Every file of the tree says its copyright and licence, in the REUSE way.
if ! dpkg-query -W -f='${Status}' reuse 2>/dev/null | grep -q "install ok installed"; then
    apt-get install -y --no-install-recommends reuse
fi
(cd "$root" && reuse lint)

ctest --test-dir "$root/build" --output-on-failure --timeout 600 --label-exclude '^kdisplay$'

ZASK_BUILD_DIR="$root/build-sanitize" bash "$root/scripts/setup.sh" \
    -DZASK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_odr_violation=0" \
LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir "$root/build-sanitize" --output-on-failure --timeout 900

bash "$root/scripts/test-packages.sh"

if ! grep -qx 'VERSION_CODENAME=trixie' /etc/os-release; then
    bash "$root/scripts/test-debian13.sh"
fi

started=$SECONDS
bash "$root/scripts/kernel-display.sh" make
echo "== the kernel display's guest: $((SECONDS - started)) s"
ZASK_KDISPLAY_REQUIRED=1 ctest --test-dir "$root/build" --output-on-failure -L '^kdisplay$'
