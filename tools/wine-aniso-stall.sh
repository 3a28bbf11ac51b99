#!/usr/bin/env bash
# Shows the long stall of the Windows build under Wine at 1920 x 1080 without
# the screensaver: halvane-d3dtest draws only the planet's surface, once with
# the camera and sun of scene frame 680 of seed 7 (the program constants the
# saver sets for that frame), three ways:
#   1. under Wine, the normal map sampled anisotropically (16), as the saver does;
#   2. under Wine, the normal map sampled linearly (--linear);
#   3. natively through our Direct3D layer on the same Mesa, anisotropically.
# Measured on Wine 8.0 with Mesa 22.3 llvmpipe, before the surface program read
# the normal map far outside it past the planet: (1) 25-34 s in one frame, one
# rasterizer thread at 100% in shader code; (2) and (3) well under a second.
# Since then (1) takes 0.3-0.5 s, most of it the first frame's set-up.
#   tools/wine-aniso-stall.sh [BUILD]     (default build; --help shows this text)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/command-line.sh"
source "$root/tools/script-ends.sh"
case "${1:-}" in --help | -h) halvane_usage; exit 0 ;; esac
[ $# -le 1 ] || halvane_bad_use "takes at most one BUILD folder"
[ -d "${1:-$root/build}/windows" ] || halvane_bad_use "no build folder with windows/ at \"${1:-$root/build}\""
halvane_name_failures
build=$(realpath "${1:-$root/build}")
source "$root/tools/xvfb-session.sh"
output=$(mktemp)
cleanup() { rm -f "$output"; }
halvane_on_exit cleanup
halvane_start_xvfb
halvane_start_wine
# Eye (x, y, z), sun direction (x, y), view x projection matrix (row by row).
frame680=-1.24767268,-0.385987878,-1.61430728,-0.058823932,-0.998268425,1.04716957,-0.401927471,0.614551425,0.614545047,-0.0227458458,2.31660771,0.280972987,0.280970067,-0.864331543,-0.547914028,0.737157643,0.737150013,-0.0975513831,-0.491793156,1.96520901,2.06518865
longest() { grep -o 'longest frame [0-9.]* s' "$1" | tr -d '\r' || true; }
# draw FOLDER PROGRAM ARGS...: one run in FOLDER, in the background and waited
# for so that a signal ends it at once; its output in $output.
draw() {
    (cd "$1" && shift && exec timeout 300 "$@") </dev/null >"$output" 2>&1 &
    wait $! || true
}
view=(--width 1920 --height 1080 --frames 2 --fps --planet "$frame680")
draw "$build/windows" wine ./halvane-d3dtest.exe "${view[@]}"
echo "Wine, anisotropic:  $(longest "$output")"
timeout 60 wineserver -w || true
draw "$build/windows" wine ./halvane-d3dtest.exe "${view[@]}" --linear
echo "Wine, linear:       $(longest "$output")"
timeout 60 wineserver -w || true
draw "$build/linux" ./halvane-d3dtest "${view[@]}"
echo "Linux, anisotropic: $(longest "$output")"
