#!/usr/bin/env bash
# Writes scene frames of one seed as PNG files, for comparing two builds'
# pictures of the same views, and compares two such folders.
#
#   tools/frame-pictures.sh capture OUT [BUILD]   frames of the Linux build in
#       a 1280 x 720 and a 128 x 72 window, and of the Windows build under Wine
#       at 1920 x 1080 (OUT/linux-1280x720, OUT/linux-128x72, OUT/wine-1920x1080)
#   tools/frame-pictures.sh compare BEFORE AFTER  PSNR of every pair of files
#       (inf: identical) and the number of pixels that differ
#
# FRAMES (default 1,8,176,177,200,638,639,681,1500) and SEED (default 7) pick
# the frames; ONLY=linux or ONLY=wine runs one build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${FRAMES:-1,8,176,177,200,638,639,681,1500}
seed=${SEED:-7}

capture() {
    local out=$1 build
    build=$(realpath "${2:-$root/build}")
    mkdir -p "$out"
    out=$(realpath "$out")
    source "$root/tools/xvfb-session.sh"
    trap halvane_stop_session EXIT
    halvane_start_xvfb
    local config
    config=$(mktemp -d)
    local only=",${ONLY:-linux,wine},"
    if [[ $only == *,linux,* ]]; then
        for window in 1280x720 128x72; do
            mkdir -p "$out/linux-$window"
            XDG_CONFIG_HOME="$config" HALVANE_SEED=$seed HALVANE_WINDOW=$window HALVANE_UNPACED=1 \
                HALVANE_CAPTURE="$frames" HALVANE_CAPTURE_DIR="$out/linux-$window" \
                timeout 900 "$build/linux/halvane" /s </dev/null >/dev/null 2>&1 || true
            echo "linux $window: $(ls "$out/linux-$window" | wc -l) pictures"
        done
    fi
    if [[ $only == *,wine,* ]]; then
        halvane_start_wine
        mkdir -p "$out/wine-1920x1080"
        (cd "$build/windows" && HALVANE_SEED=$seed HALVANE_WINDOW=1920x1080 HALVANE_UNPACED=1 \
            HALVANE_CAPTURE="$frames" HALVANE_CAPTURE_DIR="$(winepath -w "$out/wine-1920x1080")" \
            timeout 1800 wine ./Halvane.exe /s </dev/null >/dev/null 2>&1) || true
        timeout 60 wineserver -w || true
        echo "wine 1920x1080: $(ls "$out/wine-1920x1080" | wc -l) pictures"
    fi
    rm -rf "$config"
}

compare_folders() {
    local before=$1 after=$2 file
    (cd "$before" && find . -name '*.png' | sort) | while read -r file; do
        if [ ! -f "$after/$file" ]; then
            echo "${file#./}: missing after"
            continue
        fi
        local psnr differing
        psnr=$(compare -metric PSNR "$before/$file" "$after/$file" null: 2>&1 || true)
        differing=$(compare -metric AE "$before/$file" "$after/$file" null: 2>&1 || true)
        # ImageMagick 7 gives "0 (0)" for two identical pictures where 6 gives
        # "inf", and adds a normalised figure in brackets to the others.
        psnr=${psnr%% *} differing=${differing%% *}
        [ "$differing" = 0 ] && psnr=inf
        echo "${file#./}: PSNR $psnr dB, $differing pixels differ"
    done
}

case "${1:-}" in
capture) capture "${2:?output folder}" "${3:-}" ;;
compare) compare_folders "${2:?before folder}" "${3:?after folder}" ;;
*)
    echo "usage: $0 capture OUT [BUILD] | compare BEFORE AFTER" >&2
    exit 2
    ;;
esac
