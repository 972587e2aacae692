#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs every Debian package Zask needs and builds it into build/.
# Run as root on Debian 12 or 13; safe to run again, it only installs what is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
    # toolchain
    g++ cmake make pkg-config
    # the program
    qt6-base-dev qt6-svg-dev libgl-dev libcanberra-dev libxcb1-dev
    # the faces: the message line asks for Arial (Liberation Sans stands in),
    # the rest takes the desktop's sans-serif, which fontconfig finds in DejaVu
    fonts-liberation fonts-dejavu-core
    # the compositor's report of the target's frame on Wayland: Qt's private
    # interface to its connection, the client library and the protocol
    qt6-base-private-dev libwayland-dev wayland-protocols
    # the spreadsheet: LibreOffice Calc and its UNO SDK
    libreoffice-calc libreoffice-dev
    # a private X server for the screenshot run, the visible tests and the benchmarks
    xvfb xauth x11-utils xdotool imagemagick libx11-dev libxtst-dev
    # a private D-Bus session for whatever starts the program or the office
    dbus-daemon
    # checks the AppStream metainfo and the desktop entry
    appstream desktop-file-utils
    # Wayland compositors, nested in Xvfb, and Qt's Wayland plugin for the
    # trial on Wayland; mutter and KWin render through Mesa's software EGL,
    # and all run in a private session bus
    weston mutter kwin-wayland sway libegl-mesa0 libgl1-mesa-dri dbus-daemon qt6-wayland
    # the compositing window managers on X11 that bench/run.sh's outside-wm
    # rows run the program under, beside mutter above
    kwin-x11 xfwm4
    # the accessibility bus of the tests in their own D-Bus session, read as a
    # screen reader reads it; Qt's private side switches its accessibility on
    # for the tests on the offscreen platform
    dbus at-spi2-core python3-pyatspi qt6-base-private-dev
    # the false-start sound: the desktop's sound theme and libcanberra's
    # PulseAudio backend, and for its test a private PulseAudio server, its
    # recorder and pactl, and a private D-Bus session
    sound-theme-freedesktop libcanberra-pulse pulseaudio pulseaudio-utils dbus-daemon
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
