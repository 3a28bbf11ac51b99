#!/usr/bin/env bash
# Takes the README's two pictures on a private virtual display: the running
# saver (full screen, scaled to half size) and the settings dialog.
#
#   screenshots.sh PROGRAM OUT_DIR
set -euo pipefail
program=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
saver=

source "$here/../tools/xvfb-session.sh"
source "$here/../tools/script-ends.sh"
halvane_name_failures
cleanup() { rm -rf "$work"; }
halvane_on_exit cleanup
halvane_start_xvfb
export HALVANE_REGISTRY_FILE=$work/registry
mkdir -p "$out"

window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1 || true; }
wait_for_window() {
    local id
    for _ in $(seq 1 200); do
        id=$(window_named "$1")
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    echo "screenshots: no window titled $1" >&2
    return 1
}

# The saver: past the loading screen (something lit outside its middle),
# then a few seconds more for the fade-in.
"$program" /s >"$work/saver.out" 2>&1 &
saver=$!
wait_for_window Halvane >/dev/null
for _ in $(seq 1 60); do
    sleep 1
    xwd -root -silent | convert xwd:- "$work/saver.png"
    lit=$(convert "$work/saver.png" -fill black -draw "rectangle 600,200 1320,900" \
        -format '%[fx:mean]' info:)
    awk -v l="$lit" 'BEGIN { exit !(l > 0.008) }' && break
done
# The flight is random and may face the night side: keep the brightest of
# a few pictures taken while it flies on.
best=0
for _ in 1 2 3 4 5 6; do
    sleep 3
    xwd -root -silent | convert xwd:- "$work/shot.png"
    mean=$(convert "$work/shot.png" -format '%[fx:mean]' info:)
    if awk -v m="$mean" -v b="$best" 'BEGIN { exit !(m > b) }'; then
        best=$mean
        cp "$work/shot.png" "$work/best.png"
    fi
done
# Small enough to keep in the repository: 800 x 450, 256 colours.
convert "$work/best.png" -resize 800x450 -strip -colors 256 "PNG8:$out/halvane-saver.png"
xdotool key Escape
wait "$saver" || true
saver=

# The dialog, as its own window.
"$program" /c >"$work/dialog.out" 2>&1 &
saver=$!
id=$(wait_for_window "Halvane v1.0")
sleep 1
xwd -id "$id" -silent | convert xwd:- -strip "$out/halvane-dialog.png"
xdotool key Escape
wait "$saver" || true
saver=
ls -l "$out/halvane-saver.png" "$out/halvane-dialog.png"
