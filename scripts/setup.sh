#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs every Debian package Zask needs and builds it into build/.
# Run as root on Debian 12; safe to run again, it only installs what is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
    # toolchain
    g++ cmake make pkg-config
    # the program
    qt6-base-dev qt6-svg-dev libgl-dev libcanberra-dev libxcb1-dev fonts-liberation
    # the spreadsheet: LibreOffice Calc and its UNO SDK
    libreoffice-calc libreoffice-dev
    # a private X server for the screenshot run, the visible tests and the benchmarks
    xvfb xauth x11-utils xdotool imagemagick libx11-dev libxtst-dev
    # a private D-Bus session for whatever starts the program or the office
    dbus-daemon
    # checks the AppStream metainfo and the desktop entry
    appstream desktop-file-utils
    # a Wayland compositor, nested in Xvfb, and Qt's Wayland plugin for the
    # trial on Wayland
    weston qt6-wayland
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

build="${ZASK_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --parallel "$(nproc)"
