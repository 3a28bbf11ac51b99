#!/usr/bin/env bash
# Runs the saver ("/s") with the preview aid at a fixed seed in an 800 x 600
# window (HALVANE_PICTURE_WINDOW=WxH for another size), writes the listed
# loading steps and frames as PNG files, then runs a picture checker on them.
# Usage: run_saver_pictures.sh SEED CAPTURES SECONDS PROGRAM CHECKER OUTDIR [EMULATOR [COMPARE_WITH]]
# CAPTURES is the preview aid's list (L6,L3,1,8,...); SECONDS bounds the run.
# HALVANE_PICTURE_DRIVER=name: the run is made under that Mesa driver
# (GALLIUM_DRIVER), after a run under the default driver into OUTDIR/default,
# which the checker gets to compare with.
# Starts a virtual display (and a Wine prefix for an emulator) when none is set.
set -euo pipefail
seed=$1 captures=$2 seconds=$3 program=$4 checker=$5 out=$6 emulator=${7:-} compare=${8:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/xvfb-session.sh"
source "$here/../../tools/script-ends.sh"
halvane_name_failures
halvane_on_exit
[ -n "${DISPLAY:-}" ] || halvane_start_xvfb
[ -z "$emulator" ] || [ -n "${WINEPREFIX:-}" ] || halvane_start_wine
window=${HALVANE_PICTURE_WINDOW:-800x600} driver=${HALVANE_PICTURE_DRIVER:-}
# The layer's accelerated path (HALVANE_D3D9_GL=accelerated) writes beside the
# software path's pictures, not over them, and is compared with them.
if [ "${HALVANE_D3D9_GL:-}" = accelerated ] && [ -z "$emulator" ]; then
    software=$out
    out=$out-accelerated
    [ -z "$compare" ] && [ -d "$software" ] && compare=$software
fi
rm -rf "$out"
mkdir -p "$out"
# The saver's default settings (no antialiasing: a multisampled back buffer
# cannot be read back), whatever an earlier run saved.
export HALVANE_REGISTRY_FILE="$out/registry"
[ -n "$emulator" ] && halvane_wine_fresh_settings
# Runs the saver once, writing into $1; the rest are environment settings.
run_saver() {
    local into=$1
    shift
    mkdir -p "$into"
    env "$@" HALVANE_SEED=$seed HALVANE_WINDOW=$window HALVANE_CAPTURE=$captures \
        HALVANE_CAPTURE_DIR="$into" HALVANE_REPORT="$into/report.txt" \
        timeout "$seconds" $emulator "$program" /s || {
        echo "FAIL: the saver did not end by itself, status $? (124: its $seconds s ran out)" >&2
        exit 1
    }
}
if [ -n "$driver" ]; then
    run_saver "$out/default"
    compare="$out/default"
    run_saver "$out" GALLIUM_DRIVER="$driver"
else
    run_saver "$out"
fi
[ -n "$emulator" ] && { timeout 60 wineserver -w || true; }
grep -v '^frame ' "$out/report.txt" 2>/dev/null || true # the summary, not every frame
if [ -n "$compare" ] && [ -d "$compare" ]; then export HALVANE_COMPARE_PICTURES=$compare; fi
HALVANE_PICTURES="$out" $emulator "$checker"
