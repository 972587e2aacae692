#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs one command under a private X server and a private D-Bus session of its
# own, both ending with it: tests that must be seen never depend on the
# caller's display or bus, never share one, and no D-Bus client autolaunches a
# bus that outlives them.
# -noreset: a server that resets whenever its last client leaves drops a
# client connecting meanwhile; LibreOffice connects twice while starting and
# ends with status 0 when its second connection is dropped.
set -euo pipefail
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp -noreset" \
    dbus-run-session -- "$@"
