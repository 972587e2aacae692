# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the scripts that drive Zask on an X server from outside.

# wait_for_colour <x> <y> <#RRGGBB>: waits up to 10 s for the screen's pixel at
# (x, y) to show the colour, as a user would see it; fails if it never does.
wait_for_colour() {
    local x=$1 y=$2 want=${3^^} deadline=$((SECONDS + 10)) colour
    while ((SECONDS < deadline)); do
        colour=$(import -window root -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null |
            grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1)
        [[ ${colour^^} == "$want" ]] && return 0
        sleep 0.05
    done
    return 1
}
