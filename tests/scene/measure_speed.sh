#!/usr/bin/env bash
# Speed of the full-screen scene, measured outside the test suite: time from
# start to the first scene frame, frames per second and CPU use while the loop
# paces at 30 ms, and peak memory, full screen on a 1920 x 1080 virtual display.
#   measure_speed.sh PROGRAM [FRAMES [EMULATOR]]
# e.g. measure_speed.sh build/linux/halvane 600
#      measure_speed.sh build/windows/Halvane.exe 600 wine
# For Wine the prefix is made before the clock starts; the figures include
# Wine's own start-up but not the wineserver's CPU time.
set -euo pipefail
program=$(realpath "$1") frames=${2:-600} emulator=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/xvfb-session.sh"
trap halvane_stop_session EXIT
halvane_start_xvfb
if [ -n "$emulator" ]; then halvane_start_wine; fi
out=$(mktemp -d)
# Runs the saver for $1 frames; sets first_ms, fps, elapsed, cpu, peak.
run() {
    local start
    start=$(date +%s%3N)
    HALVANE_SEED=7 HALVANE_FRAMES=$1 HALVANE_REPORT="$out/report.txt" \
        /usr/bin/time -f "%e %U %S %M" -o "$out/time.txt" timeout 900 $emulator "$program" /s
    [ -n "$emulator" ] && { timeout 60 wineserver -w || true; }
    read -r elapsed user system peak < "$out/time.txt"
    tr -d "\r" < "$out/report.txt" > "$out/report.unix" && mv "$out/report.unix" "$out/report.txt"
    cpu=$(awk -v u="$user" -v s="$system" 'BEGIN {print u + s}')
    first_ms=$(( $(awk '/first_frame_unix_ms/ {print $2}' "$out/report.txt") - start ))
    fps=$(awk '/frames_per_second/ {print $2}' "$out/report.txt")
    draw=$(awk '/mean_draw_ms/ {print $2}' "$out/report.txt")
}
# The difference of a short and a long run is the steady, paced part alone.
run "$frames"
short_elapsed=$elapsed short_cpu=$cpu
run $((frames * 3))
steady_cpu=$(awk -v a="$cpu" -v b="$short_cpu" -v x="$elapsed" -v y="$short_elapsed" \
    'BEGIN {printf "%.2f", (a - b) / (x - y)}')
echo "program:                     $program ${emulator:+(under $emulator)}"
echo "start to first scene frame:  ${first_ms} ms"
echo "steady frames per second:    ${fps} (paced at 30 ms: 33.3 at most), $((frames * 3)) frames"
echo "mean drawing time a frame:   ${draw} ms (the loop adds a 30 ms sleep after each)"
echo "steady CPU use:              ${steady_cpu} cores"
echo "peak resident memory:        $((peak / 1024)) MiB"
rm -rf "$out"
