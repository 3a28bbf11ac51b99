#!/usr/bin/env bash
# Speed and memory of the saver beside the planet hack of the X screensaver
# collection (glplanet, package xscreensaver-gl-extra, when installed), side by
# side in one run on a 1920 x 1080 virtual display. Runs outside the test
# suite; prints one Markdown table.
#
#   tools/benchmark.sh [--frames N] [--runs R] [--only NAMES] [--wine] [--program PATH]
#                      [--before PATH] [--antialiasing]
#
# --frames   scene frames of each saver run (default 900); glplanet runs as
#            long as that takes at 30 frames a second
# --runs     runs of each configuration (default 2); a cell shows each run's
#            figure, "a / b"
# --only     comma-separated configurations: full, 2cores, 720p, 72p,
#            glplanet, glplanet2 (default all; wine with --wine)
# --wine     also the Windows build (build/windows/Halvane.exe) under Wine; its
#            frames come from the saver's report only (Wine's swaps are not seen)
# --program  the Linux saver to measure (default build/linux/halvane)
# --before   another build of it (e.g. a copy of an older build directory's
#            halvane and libhalvane-d3d9.so), measured in each saver
#            configuration right after the first, in rows marked "before"
# --antialiasing  the Linux saver runs with "Fullscreen antialiasing" ticked
#            (UseFSAA = 1 in its settings)
#
# Columns: start (launch to the first scene frame: the saver's report, or
# glplanet's first swap), D (the saver's mean drawing time a frame, from
# HALVANE_REPORT), fps, cores and CPU-ms per frame over the steady part (from 3 s
# after the first frame to the end; CPU of all threads from /proc/PID/stat,
# frames by counting buffer swaps with tools/bench/swap_log.c preloaded), peak
# (VmHWM) and steady (mean VmRSS over the same part) resident memory, and the
# longest frame (the report's max_period_ms, or the longest gap between swaps).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
frames=900 runs=2 only="" wine=0 program="$root/build/linux/halvane" before="" antialiasing=0
while [ $# -gt 0 ]; do
    case "$1" in
    --frames) frames=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --wine) wine=1; shift ;;
    --program) program=$(realpath "$2"); shift 2 ;;
    --before) before=$(realpath "$2"); shift 2 ;;
    --antialiasing) antialiasing=1; shift ;;
    *) echo "benchmark: unknown argument $1" >&2; exit 2 ;;
    esac
done
glplanet=/usr/libexec/xscreensaver/glplanet
[ -x "$program" ] || { echo "benchmark: $program not built" >&2; exit 1; }
[ -z "$before" ] || [ -x "$before" ] || { echo "benchmark: $before not found" >&2; exit 1; }

source "$here/xvfb-session.sh"
out=$(mktemp -d)
cleanup() {
    halvane_stop_session
    rm -rf "$out"
}
trap cleanup EXIT
halvane_start_xvfb
[ "$wine" = 1 ] && halvane_start_wine
cc -O2 -shared -fPIC -o "$out/swap_log.so" "$here/bench/swap_log.c" -ldl

cores=$(nproc)
# name|label|cpu list ("" for all)|render threads ("" for the default)|kind|window
configs=(
    "full|halvane, $cores threads|||halvane|"
    "2cores|halvane, 2 cores (taskset -c 0,1, LP_NUM_THREADS=2)|0,1|2|halvane|"
    "720p|halvane, 1280 x 720 window|||halvane|1280x720"
    "72p|halvane, 128 x 72 window|||halvane|128x72"
)
[ "$wine" = 1 ] && configs+=("wine|Halvane.exe under Wine, $cores threads|||wine|")
if [ -x "$glplanet" ]; then
    configs+=("glplanet|glplanet, default pacing|||glplanet|"
        "glplanet2|glplanet, 2 cores|0,1|2|glplanet|")
fi

now_ms() { echo $(( ${EPOCHREALTIME/./} / 1000 )); }

# Samples process $1 every quarter second until it ends: "ms cpu_ticks rss_kib hwm_kib".
sample() {
    local pid=$1 stat rest fields line rss hwm
    while [ -e "/proc/$pid/stat" ]; do
        stat=$(<"/proc/$pid/stat") 2>/dev/null || break
        rest=${stat##*) }
        read -r -a fields <<<"$rest"
        rss="" hwm=""
        while read -r line; do
            case "$line" in
            VmRSS:*) rss=${line//[!0-9]/} ;;
            VmHWM:*) hwm=${line//[!0-9]/} ;;
            esac
        done <"/proc/$pid/status" 2>/dev/null || true
        [ -n "$rss" ] && echo "$(now_ms) $((fields[11] + fields[12])) $rss $hwm"
        sleep 0.25
    done
}

# Runs configuration $1 once (a saver configuration with the program $2 if
# given); prints "start D fps cores cpu_ms peak steady longest".
run_one() {
    local name label cpus threads kind window
    IFS='|' read -r name label cpus threads kind window <<<"$1"
    local report="$out/report.txt" swaps="$out/swaps.txt" samples="$out/samples.txt"
    rm -f "$report" "$swaps" "$samples"
    mkdir -p "$out/config/halvane"
    if [ "$antialiasing" = 1 ]; then
        printf '[Software\\Tellwright\\Halvane\\Settings]\nUseFSAA = "1"\n' >"$out/config/halvane/registry"
    fi
    local -a command=(env XDG_CONFIG_HOME="$out/config" SWAP_LOG="$swaps")
    [ -n "$threads" ] && command+=(LP_NUM_THREADS="$threads")
    case "$kind" in
    halvane | wine)
        command+=(HALVANE_SEED=7 HALVANE_FRAMES="$frames" HALVANE_REPORT="$report")
        [ -n "$window" ] && command+=(HALVANE_WINDOW="$window")
        ;;
    esac
    [ "$kind" != wine ] && command+=(LD_PRELOAD="$out/swap_log.so")
    [ -n "$cpus" ] && command+=(taskset -c "$cpus")
    case "$kind" in
    halvane) command+=("${2:-$program}" /s) ;;
    wine) command+=(wine "$root/build/windows/Halvane.exe" /s) ;;
    glplanet) command+=("$glplanet" --root) ;;
    esac
    local launch pid
    launch=$(now_ms)
    "${command[@]}" </dev/null >/dev/null 2>&1 &
    pid=$!
    sample "$pid" >"$samples" &
    local sampler=$!
    if [ "$kind" = glplanet ]; then
        # As long as the saver's run takes at 30 frames a second, from its first frame.
        local limit=$((frames / 30 + 1)) waited=0
        while kill -0 "$pid" 2>/dev/null && [ ! -s "$swaps" ] && [ $waited -lt 600 ]; do
            sleep 0.1
            waited=$((waited + 1))
        done
        sleep "$limit"
        kill -TERM "$pid" 2>/dev/null || true
    else
        # A stuck run ends after a generous bound (900 frames on 2 cores take
        # about two minutes); the watchdog holds no pipe of this shell open.
        (
            exec >/dev/null 2>&1
            sleep $((frames + 120))
            kill -TERM "$pid"
        ) &
        local watchdog=$!
    fi
    wait "$pid" || true
    if [ "$kind" != glplanet ]; then
        kill "$watchdog" 2>/dev/null || true
        wait "$watchdog" 2>/dev/null || true
    fi
    wait "$sampler" || true
    [ "$kind" = wine ] && { timeout 60 wineserver -w || true; }
    [ -f "$report" ] && tr -d '\r' <"$report" >"$report.unix" && mv "$report.unix" "$report"
    local first draw longest report_fps
    if [ "$kind" = glplanet ]; then
        first=$(head -n 1 "$swaps" 2>/dev/null | awk '{printf "%.0f", $1 / 1000}')
        draw="-"
        longest=""
        report_fps=""
    else
        first=$(awk '/^first_frame_unix_ms/ {print $2}' "$report" 2>/dev/null || true)
        draw=$(awk '/^mean_draw_ms/ {print $2}' "$report" 2>/dev/null || true)
        longest=$(awk '/^max_period_ms/ {print $2}' "$report" 2>/dev/null || true)
        report_fps=$(awk '/^frames_per_second/ {print $2}' "$report" 2>/dev/null || true)
    fi
    if [ -z "$first" ]; then
        echo "fail - - - - - - -"
        return
    fi
    touch "$swaps"
    awk -v launch="$launch" -v first="$first" -v draw="${draw:--}" -v longest="$longest" \
        -v rfps="$report_fps" -v tck="$(getconf CLK_TCK)" '
        FNR == 1 { file++ }
        file == 1 { swap[++nswaps] = $1 / 1000; next }
        file == 2 { t[++n] = $1; cpu[n] = $2; rss[n] = $3; hwm[n] = $4 }
        END {
            from = first + 3000
            for (a = 1; a <= n && t[a] < from; a++) {}
            b = n
            peak = 0
            for (i = 1; i <= n; i++) if (hwm[i] > peak) peak = hwm[i]
            if (a >= b) { printf "%.2f %s - - - %d - -\n", (first - launch) / 1000, draw, peak / 1024; exit }
            span = t[b] - t[a]
            cores = (cpu[b] - cpu[a]) * 1000 / tck / span
            sum = 0
            for (i = a; i <= b; i++) sum += rss[i]
            steady = sum / (b - a + 1) / 1024
            count = 0; gap = 0
            for (i = 1; i <= nswaps; i++) {
                if (swap[i] > t[a] && swap[i] <= t[b]) count++
                if (i > 1 && swap[i - 1] >= first && swap[i] - swap[i - 1] > gap) gap = swap[i] - swap[i - 1]
            }
            fps = count * 1000 / span
            if (count == 0 && rfps != "") fps = rfps
            cpuframe = fps > 0 ? cores * 1000 / fps : 0
            if (longest == "") longest = gap
            printf "%.2f %s %.1f %.2f %.0f %d %d %.0f\n", (first - launch) / 1000, draw, fps, cores, cpuframe, peak / 1024, steady, longest
        }' "$swaps" "$samples"
}

echo "Benchmark on $(nproc) cores, $(uname -m), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$frames scene frames a run, $runs run(s) each, seed 7, 1920 x 1080 virtual display (Xvfb, Mesa's software GL)"
echo
echo "| Config | start s | D (draw ms) | fps | cores | CPU-ms per frame | peak RSS MiB | steady RSS MiB | longest frame ms |"
echo "|---|---|---|---|---|---|---|---|---|"
# Prints the row of configuration $1 for the program $3 (empty: the default),
# labelled $2.
row() {
    local config=$1 label=$2 which=$3 r k
    local -a cells=() figures
    for r in $(seq 1 "$runs"); do
        read -r -a figures <<<"$(run_one "$config" ${which:+"$which"})"
        for k in 0 1 2 3 4 5 6 7; do
            if [ "$r" = 1 ]; then cells[k]=${figures[k]}; else cells[k]="${cells[k]} / ${figures[k]}"; fi
        done
    done
    echo "| $label | ${cells[0]} | ${cells[1]} | ${cells[2]} | ${cells[3]} | ${cells[4]} | ${cells[5]} | ${cells[6]} | ${cells[7]} |"
}

for config in "${configs[@]}"; do
    name=${config%%|*}
    if [ -n "$only" ] && [[ ",$only," != *",$name,"* ]]; then continue; fi
    label=$(cut -d'|' -f2 <<<"$config")
    kind=$(cut -d'|' -f5 <<<"$config")
    row "$config" "$label" ""
    if [ -n "$before" ] && [ "$kind" = halvane ]; then
        row "$config" "$label, before" "$before"
    fi
done
echo
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
