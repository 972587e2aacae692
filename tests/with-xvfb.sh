#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs one command under a private X server and a private D-Bus session of its
# own, both ending with it: tests that must be seen never depend on the
# caller's display or bus, never share one, and no D-Bus client autolaunches a
# bus that outlives them.
set -euo pipefail
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
    dbus-run-session -- "$@"
