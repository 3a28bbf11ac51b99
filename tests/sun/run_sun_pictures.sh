#!/usr/bin/env bash
# Runs the saver ("/s") at seed 49 in an 800 x 600 window and writes frames
# 280 (the sun in view, with its flare), 326 (half behind the planet's limb),
# 344 (hidden: the corona on the limb) and 400 (deep behind the planet), then
# runs the sun's picture checks on them.
# Usage: run_sun_pictures.sh PROGRAM CHECKER OUTDIR [EMULATOR [COMPARE_WITH]]
# Starts a virtual display (and a Wine prefix for an emulator) when none is set.
set -euo pipefail
program=$1 checker=$2 out=$3 emulator=${4:-} compare=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/xvfb-session.sh"
if [ -z "${DISPLAY:-}" ]; then
    trap halvane_stop_session EXIT
    halvane_start_xvfb
fi
if [ -n "$emulator" ] && [ -z "${WINEPREFIX:-}" ]; then
    trap halvane_stop_session EXIT
    halvane_start_wine
fi
rm -rf "$out"
mkdir -p "$out"
HALVANE_SEED=49 HALVANE_WINDOW=800x600 HALVANE_CAPTURE=280,326,344,400 \
    HALVANE_CAPTURE_DIR="$out" HALVANE_REPORT="$out/report.txt" \
    timeout 400 $emulator "$program" /s || { echo "the saver did not end by itself"; exit 1; }
[ -n "$emulator" ] && { timeout 60 wineserver -w || true; }
cat "$out/report.txt" 2>/dev/null || true
if [ -n "$compare" ] && [ -d "$compare" ]; then export HALVANE_COMPARE_PICTURES=$compare; fi
HALVANE_PICTURES="$out" $emulator "$checker"
