#!/usr/bin/env bash
# Writes scene frames of one seed as PNG files, for comparing two builds'
# pictures of the same views, and compares two such folders.
#
#   tools/frame-pictures.sh capture OUT [BUILD]   frames of the Linux build in
#       a 1280 x 720 and a 128 x 72 window, and of the Windows build under Wine
#       at 1920 x 1080 (OUT/linux-1280x720, OUT/linux-128x72, OUT/wine-1920x1080)
#   tools/frame-pictures.sh compare BEFORE AFTER  PSNR of every pair of files
#       (inf: identical) and the number of pixels that differ
#   tools/frame-pictures.sh --help                this text
#
# FRAMES (default 1,8,176,177,200,638,639,681,1500) and SEED (default 7) pick
# the frames; ONLY=linux or ONLY=wine runs one build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/command-line.sh"
source "$root/tools/script-ends.sh"
halvane_name_failures
frames=${FRAMES:-1,8,176,177,200,638,639,681,1500}
seed=${SEED:-7}

capture() {
    local out=$1 build
    build=$(realpath "${2:-$root/build}")
    mkdir -p "$out"
    out=$(realpath "$out")
    source "$root/tools/xvfb-session.sh"
    # Not local: the exit handler that removes it runs after this function.
    config=$(mktemp -d)
    cleanup() { rm -rf "$config"; }
    halvane_on_exit cleanup
    halvane_start_xvfb
    local only=",${ONLY:-linux,wine},"
    if [[ $only == *,linux,* ]]; then
        for window in 1280x720 128x72; do
            mkdir -p "$out/linux-$window"
            XDG_CONFIG_HOME="$config" HALVANE_SEED=$seed HALVANE_WINDOW=$window HALVANE_UNPACED=1 \
                HALVANE_CAPTURE="$frames" HALVANE_CAPTURE_DIR="$out/linux-$window" \
                halvane_wait timeout 900 "$build/linux/halvane" /s >/dev/null 2>&1 || true
            echo "linux $window: $(ls "$out/linux-$window" | wc -l) pictures"
        done
    fi
    if [[ $only == *,wine,* ]]; then
        halvane_start_wine
        mkdir -p "$out/wine-1920x1080"
        local pictures
        pictures=$(winepath -w "$out/wine-1920x1080")
        (cd "$build/windows" && HALVANE_SEED=$seed HALVANE_WINDOW=1920x1080 HALVANE_UNPACED=1 \
            HALVANE_CAPTURE="$frames" HALVANE_CAPTURE_DIR="$pictures" \
            halvane_wait timeout 1800 wine ./Halvane.exe /s >/dev/null 2>&1) || true
        timeout 60 wineserver -w || true
        echo "wine 1920x1080: $(ls "$out/wine-1920x1080" | wc -l) pictures"
    fi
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

[[ $frames =~ ^[0-9]+(,[0-9]+)*$ ]] || halvane_bad_use "FRAMES: \"$frames\" is not a comma-separated list of frames"
halvane_whole_list FRAMES "$frames" 1
halvane_whole SEED "$seed" 0 4294967295
case ${ONLY:-linux,wine} in linux | wine | linux,wine | wine,linux) ;; *) halvane_bad_use "ONLY: \"$ONLY\" is not linux or wine" ;; esac
case "${1:-}" in
--help | -h) halvane_usage ;;
capture)
    [ $# -ge 2 ] && [ $# -le 3 ] || halvane_bad_use "capture takes OUT and an optional BUILD"
    [ -z "${3:-}" ] || [ -d "$3" ] || halvane_bad_use "capture: no build folder \"$3\""
    capture "$2" "${3:-}"
    ;;
compare)
    [ $# -eq 3 ] || halvane_bad_use "compare takes BEFORE and AFTER"
    [ -d "$2" ] && [ -d "$3" ] || halvane_bad_use "compare: \"$2\" or \"$3\" is no folder"
    compare_folders "$2" "$3"
    ;;
"") halvane_bad_use "capture or compare?" ;;
*) halvane_bad_use "unknown command \"$1\"" ;;
esac
