#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds Zask's Debian packages, zask and zask-calc, into out/packages/.
# Run as root on Debian 12 or 13: installs what debian/control names as build
# dependencies (only what is missing; --install-only stops there), then builds a copy of the source tree
# with dpkg-buildpackage, so this tree stays as it is and the results do not
# land beside it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${ZASK_PACKAGE_DIR:-$root/out/packages}"

if ! dpkg-query -W -f='${Status}' dpkg-dev 2>/dev/null | grep -q "install ok installed"; then
    apt-get update
    apt-get install -y --no-install-recommends dpkg-dev
fi
if ! (cd "$root" && dpkg-checkbuilddeps) 2>/dev/null; then
    echo "package: installing the build dependencies"
    apt-get update
    apt-get build-dep -y --no-install-recommends "$root"
fi
if [[ ${1:-} == --install-only ]]; then
    exit 0
fi

mkdir -p "$root/out"
work="$(mktemp -d "$root/out/package-build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
source="$work/zask-$version"
mkdir "$source"
# The source alone: no build folders, no results and no leftovers of a
# package build run in the tree itself.
tar -C "$root" \
    --exclude=./.git --exclude='./build*' --exclude=./out --exclude='./obj-*' \
    --exclude=./debian/.debhelper --exclude=./debian/tmp --exclude=./debian/files \
    --exclude=./debian/zask --exclude=./debian/zask-calc \
    --exclude='./debian/*.substvars' --exclude='./debian/*.debhelper*' \
    -cf - . | tar -C "$source" -xf -

(cd "$source" && dpkg-buildpackage -us -uc -b -j"$(nproc)")

rm -rf "$out"
mkdir -p "$out"
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
ls -1 "$out"/*.deb
