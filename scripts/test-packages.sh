#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian packages from a clean clone of this repository and checks
# them as a user would meet them: lintian; zask installed alone with apt-get,
# its desktop entry and metainfo validated where they are installed, and an
# export that reports the missing server; then zask-calc installed, one trial
# and one export into Calc by the installed /usr/bin/zask on a private X
# server, read back from the office, which is then ended; and the packages
# removed again. Needs the normal build in build/
# (or $ZASK_BUILD_DIR) for the tools that read the exported cells back and
# tell where the export button is.
# Run as root on Debian 12 or 13. --install-only installs what the check and
# the package build need, and stops: the rest needs no network.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZASK_BUILD_DIR:-$root/build}"
readback="$build/tests/support/calc_readback"
contract="$build/tests/support/outside_contract"
application_id=invalid.example.Zask

tools=(git lintian desktop-file-utils appstream xvfb xauth x11-utils xdotool imagemagick dbus-daemon)
missing=()
for p in "${tools[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
if [[ ${1:-} == --install-only ]]; then
    exec bash "$root/scripts/package.sh" --install-only
fi

for tool in "$readback" "$contract"; do
    if [[ ! -x "$tool" ]]; then
        echo "test-packages: $tool is missing; build the tree first" >&2
        exit 1
    fi
done
# Where the export button is, and the window's title, as
# outside/OutsideContract.h says.
export_button="$("$contract" export-button)"
read -r export_button_x export_button_y <<<"$export_button"
window_title="$("$contract" window-title)"

# The rest runs in a private D-Bus session, as a desktop gives its programs,
# that ends with the check: no client autolaunches a bus of its own and leaves
# it behind.
if [[ ${1:-} != --in-private-session ]]; then
    exec dbus-run-session -- bash "${BASH_SOURCE[0]}" --in-private-session
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/zask-packages.XXXXXX")"
xvfb_pid=""
program_pid=""
installed=0

# The processes running with this run's private HOME: the program and the
# office it started, which lives on in a session of its own.
home_processes() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid="${environ#/proc/}"
        pid="${pid%/environ}"
        if grep -qzxF "HOME=$work/home" "$environ" 2>/dev/null; then
            echo "$pid"
        fi
    done
}

end_home_processes() {
    local pids waited=0
    pids="$(home_processes)"
    [[ -z "$pids" ]] && return 0
    # shellcheck disable=SC2086
    kill -KILL $pids 2>/dev/null || true
    while [[ -n "$(home_processes)" ]] && ((waited < 50)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    [[ -z "$(home_processes)" ]]
}

cleanup() {
    end_home_processes || true
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if ((installed)); then
        apt-get purge -y zask zask-calc >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "== packages from a clean clone"
git clone --quiet --no-hardlinks "$root" "$work/zask"
ZASK_PACKAGE_DIR="$work/packages" bash "$work/zask/scripts/package.sh"

echo "== lintian"
# Errors and warnings fail; what is left is overridden in debian/ with the
# reason beside it, and shown once more for the log (lintian's exit status
# counts a shown override, so that second run does not decide).
lintian --fail-on error,warning "$work"/packages/*.changes
lintian --show-overrides "$work"/packages/*.changes || true

echo "== install zask alone"
installed=1
(cd "$work/packages" && apt-get install -y ./zask_*.deb)
test -x /usr/bin/zask

echo "== desktop entry and metainfo, where they are installed"
desktop-file-validate "/usr/share/applications/$application_id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$application_id.metainfo.xml"
test -f "/usr/share/icons/hicolor/scalable/apps/$application_id.svg"

mkdir -m 700 "$work/home" "$work/runtime"
# shellcheck source=scripts/private-xvfb.sh
source "$root/scripts/private-xvfb.sh"
start_private_xvfb "$work" "$work/xvfb.log"
export DISPLAY=":$display_number"

# shellcheck source=scripts/screen-colour.sh
source "$root/scripts/screen-colour.sh"

# Starts the installed program with this run's HOME and finds its window.
start_program() {
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb /usr/bin/zask &
    program_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$window_title\$" | head -n 1) || true
    if [[ -z "$window" ]]; then
        echo "test-packages: the installed Zask showed no window" >&2
        return 1
    fi
}

# The export button is the toolbar's first, at the window's top left.
click_export() {
    xdotool mousemove --window "$window" "$export_button_x" "$export_button_y" click 1
}

end_program() {
    local waited=0
    xdotool windowfocus --sync "$window" key Escape
    while kill -0 "$program_pid" 2>/dev/null && ((waited < 100)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        echo "test-packages: the installed Zask did not close on Escape" >&2
        return 1
    fi
    wait "$program_pid" || true
}

echo "== an export without the Calc server"
if compgen -G "/usr/lib/*/zask/automation/*" >/dev/null; then
    echo "test-packages: zask alone installs a server" >&2
    exit 1
fi
start_program
click_export
# The error box, captioned with the application's name; the program goes on.
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^zask$' | head -n 1) || true
if [[ -z "$box" ]]; then
    echo "test-packages: no error box from an export without the server" >&2
    exit 1
fi
xdotool windowfocus --sync "$box" key Return
deadline=$((SECONDS + 10))
while xdotool search --onlyvisible --name '^zask$' >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
        echo "test-packages: the error box did not close" >&2
        exit 1
    fi
    sleep 0.1
done
if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "test-packages: Zask ended after the failed export" >&2
    exit 1
fi
end_program

echo "== install zask-calc"
(cd "$work/packages" && apt-get install -y ./zask-calc_*.deb)
compgen -G "/usr/lib/*/zask/automation/Excel.Application.server" >/dev/null

echo "== one trial and one export by /usr/bin/zask"
start_program
eval "$(xdotool getwindowgeometry --shell "$window")"
centre_x=$((X + WIDTH / 2))
centre_y=$((Y + HEIGHT / 2))
xdotool mousemove "$centre_x" "$centre_y" key space
wait_for_colour "$centre_x" "$centre_y" "#FFFF00" || {
    echo "test-packages: the circle did not come up" >&2
    exit 1
}
xdotool click 1
sleep 0.5

click_export
pipe="zask-calc-$program_pid"
deadline=$((SECONDS + 120))
cells=""
until cells="$("$readback" "$pipe" 2>"$work/readback.log")" &&
    grep -q '^4 1 number' <<<"$cells"; do
    if ((SECONDS >= deadline)); then
        echo "test-packages: no exported workbook in the office on $pipe:" >&2
        cat "$work/readback.log" >&2
        echo "$cells" >&2
        exit 1
    fi
    sleep 1
done
echo "$cells"
grep -qx 'document 1 shown 1 saved 0' <<<"$cells"
grep -qx '1 1 text bold Orvelan' <<<"$cells"
grep -qx '3 1 text bold reaction time' <<<"$cells"
grep -qx '4 1 number plain [0-9]\+' <<<"$cells"
[[ $(grep -c '^[0-9]' <<<"$cells") == 3 ]]

"$readback" "$pipe" --close >/dev/null
end_program
# The office was asked to end, and must leave nothing running.
waited=0
while [[ -n "$(home_processes)" ]] && ((waited < 100)); do
    sleep 0.1
    waited=$((waited + 1))
done
if [[ -n "$(home_processes)" ]]; then
    echo "test-packages: the office did not end when asked" >&2
    exit 1
fi

echo "== remove"
apt-get purge -y zask zask-calc
installed=0
test ! -e /usr/bin/zask
test ! -e "/usr/share/applications/$application_id.desktop"
echo "test-packages: all checks passed"
