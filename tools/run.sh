#!/usr/bin/env bash
# Builds Halvane for Linux and runs the screensaver ("/s"). With a display it
# runs full screen there until a key is pressed; without one it runs on a
# virtual display for a few seconds, saves a screenshot and says where. The
# camera flight is also traced frame by frame, with its picture.
#
#   bash tools/run.sh           (no arguments; --help shows this text)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/command-line.sh
source tools/script-ends.sh
halvane_no_arguments "$@"
halvane_name_failures
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target Halvane halvane_d3d9 halvane-trace
saver=build/linux/halvane

out=build/linux/flight.svg
build/linux/tools/trace/halvane-trace --seed 1 --frames 20000 --svg "$out" > build/linux/flight.csv
echo "Flight of 20000 frames: build/linux/flight.csv, picture: $out"

if [ -n "${DISPLAY:-}" ]; then
    echo "Running the screensaver; press a key to end it."
    exec "$saver" /s
fi

source tools/xvfb-session.sh
halvane_on_exit
halvane_start_xvfb
shot=build/linux/screenshot.png
"$saver" /s >build/linux/run.out 2>&1 &
pid=$!
# The loading screen takes a moment; once the scene shows (the screen is no
# longer plain black or the loading picture alone), let it fly a few seconds.
for _ in $(seq 1 120); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || {
        echo "the screensaver ended early; it wrote:" >&2
        cat build/linux/run.out >&2
        exit 1
    }
    xwd -root -silent | convert xwd:- "$shot"
    spread=$(convert "$shot" -format '%[fx:standard_deviation]' info:)
    awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' && break
done
sleep 4
xwd -root -silent | convert xwd:- "$shot"
xdotool key space || true
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
echo "Screensaver ran on a virtual display ($DISPLAY); screenshot: $shot"
