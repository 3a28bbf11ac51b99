#!/usr/bin/env bash
# Builds Halvane for Linux and runs it. For now the main job is the camera
# flight traced frame by frame, with its picture.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target halvane-trace
out=build/linux/flight.svg
build/linux/tools/trace/halvane-trace --seed 1 --frames 20000 --svg "$out" > build/linux/flight.csv
echo "Flight of 20000 frames: build/linux/flight.csv, picture: $out"
