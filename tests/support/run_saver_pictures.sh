#!/usr/bin/env bash
# Runs the saver ("/s") with the preview aid at a fixed seed in an 800 x 600
# window, writes the listed loading steps and frames as PNG files, then runs a
# picture checker on them.
# Usage: run_saver_pictures.sh SEED CAPTURES SECONDS PROGRAM CHECKER OUTDIR [EMULATOR [COMPARE_WITH]]
# CAPTURES is the preview aid's list (L6,L3,1,8,...); SECONDS bounds the run.
# Starts a virtual display (and a Wine prefix for an emulator) when none is set.
set -euo pipefail
seed=$1 captures=$2 seconds=$3 program=$4 checker=$5 out=$6 emulator=${7:-} compare=${8:-}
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
HALVANE_SEED=$seed HALVANE_WINDOW=800x600 HALVANE_CAPTURE=$captures \
    HALVANE_CAPTURE_DIR="$out" HALVANE_REPORT="$out/report.txt" \
    timeout "$seconds" $emulator "$program" /s || { echo "the saver did not end by itself"; exit 1; }
[ -n "$emulator" ] && { timeout 60 wineserver -w || true; }
cat "$out/report.txt" 2>/dev/null || true
if [ -n "$compare" ] && [ -d "$compare" ]; then export HALVANE_COMPARE_PICTURES=$compare; fi
HALVANE_PICTURES="$out" $emulator "$checker"
