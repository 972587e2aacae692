#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the test suite and the package check again on Debian 13, in the root
# that scripts/debian13-root.sh makes (and keeps for the next run). The root
# gets its packages from scripts/setup.sh, as any machine does; only that step
# and the package check's installs reach the network, the tests run without it.
# Run as root.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
in_root=(bash "$root/scripts/debian13-root.sh")

part() {
    local started=$SECONDS
    echo "== Debian 13: $1"
    shift
    "$@"
    echo "== Debian 13: $((SECONDS - started)) s"
}

part "the root" "${in_root[@]}" make
part "this tree in the root" "${in_root[@]}" copy-source
part "packages and build" "${in_root[@]}" run --network bash scripts/setup.sh
# The release and the Qt the suite runs on, for the log.
# shellcheck disable=SC2016
"${in_root[@]}" run bash -c '. /etc/os-release &&
    echo "== Debian 13: $PRETTY_NAME, Qt $(dpkg-query -W -f="\${Version}" qt6-base-dev)"'
part "what the package check installs" \
    "${in_root[@]}" run --network bash scripts/test-packages.sh --install-only
part "tests" "${in_root[@]}" run ctest --test-dir build --output-on-failure --timeout 600
part "packages" "${in_root[@]}" run bash scripts/test-packages.sh
