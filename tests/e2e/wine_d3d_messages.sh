#!/usr/bin/env bash
# The Windows build under Wine gives the Direct3D runtime nothing to complain
# about: a short full-screen run (loading screen, scene frames with and without
# the sun) with every warning channel on prints no "err:" or "warn:" line of
# Wine's d3d9 or wined3d channels, except the few below that Wine prints about
# itself whatever a program does.
#   wine_d3d_messages.sh PROGRAM
# Uses the display and Wine prefix of the caller, or makes its own.
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/xvfb-session.sh
source "$here/../../tools/xvfb-session.sh"
# shellcheck source=tools/script-ends.sh
source "$here/../../tools/script-ends.sh"
work=$(mktemp -d) || { echo "FAIL: cannot make a work directory" >&2; exit 1; }
cleanup() { rm -rf "$work"; }
halvane_on_exit cleanup
if [ -z "${DISPLAY:-}" ]; then
    own_session=1
    halvane_start_xvfb
fi
if [ -z "${WINEPREFIX:-}" ]; then
    own_session=1
    halvane_start_wine
fi
halvane_wine_fresh_settings
# shellcheck source=tests/e2e/wine_own_messages.sh
source "$here/wine_own_messages.sh"

# Frames 1..150 of seed 7 show the planet with and without the sun and flare.
# Every channel's warnings but the heap's: turned on, they made Wine 8's
# loading screen 3.4 s longer (2 cores; its heap checking goes with them),
# and no heap message is read here.
HALVANE_SEED=7 HALVANE_FRAMES=150 HALVANE_REPORT="$work/report.txt" WINEDEBUG=warn+all,warn-heap \
    halvane_wait timeout 300 wine "$program" /s >"$work/out.txt" 2>"$work/err.txt"
status=$?
timeout 60 wineserver -w || true
if [ $status -ne 0 ] || ! grep -q '^frames 150' "$work/report.txt" 2>/dev/null; then
    echo "FAIL: the run did not end after frame 150 (status $status)" >&2
    tail -n 40 "$work/err.txt" >&2
    exit 1
fi

# "0024:warn:d3d:function text" -> "warn:d3d:function text", Direct3D channels only.
sed -nE 's/^[0-9a-f]+:((err|warn):(d3d9|d3d|d3d_[a-z0-9_]+):.*)$/\1/p' "$work/err.txt" |
    tr -d '\r' >"$work/d3d.txt"
halvane_drop_wine_own_messages <"$work/d3d.txt" >"$work/left.txt"
echo "Direct3D messages: $(wc -l <"$work/d3d.txt") in all, $(wc -l <"$work/left.txt") not Wine's own"
if [ -s "$work/left.txt" ]; then
    echo "FAIL: Wine's Direct3D runtime complained about the program's calls:" >&2
    sort "$work/left.txt" | uniq -c | sort -rn | head -n 40 >&2
    exit 1
fi
