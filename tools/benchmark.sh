#!/usr/bin/env bash
# Speed and memory of the saver beside the planet hack of the X screensaver
# collection (glplanet, package xscreensaver-gl-extra, when installed), side by
# side in one run on a 1920 x 1080 virtual display. Runs outside the test
# suite; prints one Markdown table.
#
#   tools/benchmark.sh [--frames N] [--runs R] [--only NAMES] [--wine] [--program PATH]
#                      [--before PATH] [--antialiasing] [--two-cores C,C]
#                      [--glplanet-mode MODE] [--help]
#
# --frames   scene frames of each saver run (default 900); glplanet runs as
#            long as that takes at 30 frames a second
# --runs     runs of each configuration (default 2); a cell shows each run's
#            figure, "a / b"
# --only     comma-separated configurations: full, 2cores, 720p, 72p, preview,
#            glplanet, glplanet2, glplanetpv (default all; wine with --wine)
# --wine     also the Windows build (build/windows/Halvane.exe) under Wine; its
#            frames come from the saver's report only (Wine's swaps are not seen)
# --program  the Linux saver to measure (default build/linux/halvane)
# --before   another build of it (e.g. a copy of an older build directory's
#            halvane and libhalvane-d3d9.so), measured in each saver
#            configuration right after the first, in rows marked "before"
# --antialiasing  the Linux saver runs with "Fullscreen antialiasing" ticked
#            (UseFSAA = 1 in its settings)
# --two-cores  the two cores of the 2-core rows (default 0,1)
# --glplanet-mode  the shape glplanet draws: globe (default: a lit globe, as the
#            saver draws), mercator, equirectangular, or random (its own
#            default, one of the three at random; the flat maps cost about a
#            third of the globe, so its figures move between runs)
#
# The preview rows run the saver (-window-id) and glplanet (-window-id) inside
# a 480 x 300 window of tools/bench/host_window.c, as a screensaver daemon's
# preferences show them, on two cores. Under the table, each saver row that has
# a glplanet row of the same size and cores is given as a ratio to it.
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
source "$here/command-line.sh"
source "$here/script-ends.sh"
halvane_name_failures
frames=900 runs=2 only="" wine=0 program="$root/build/linux/halvane" before="" antialiasing=0
glplanet_mode=globe
pair=0,1
names=full,2cores,720p,72p,preview,glplanet,glplanet2,glplanetpv,wine
while [ $# -gt 0 ]; do
    case "$1" in
    --frames | --runs | --only | --program | --before | --two-cores | --glplanet-mode) halvane_value "$@" ;;
    esac
    case "$1" in
    --help | -h)
        halvane_usage
        exit 0
        ;;
    --frames) halvane_whole --frames "$2" 1 1000000; frames=$2; shift 2 ;;
    --runs) halvane_whole --runs "$2" 1 100; runs=$2; shift 2 ;;
    --only)
        for name in ${2//,/ }; do
            [[ ",$names," == *",$name,"* ]] || halvane_bad_use "--only: no configuration \"$name\" (of $names)"
        done
        only=$2
        shift 2
        ;;
    --wine) wine=1; shift ;;
    --program | --before)
        [ -x "$2" ] && [ -f "$2" ] || halvane_bad_use "$1: \"$2\" is not a program"
        if [ "$1" = --program ]; then program=$(realpath "$2"); else before=$(realpath "$2"); fi
        shift 2
        ;;
    --antialiasing) antialiasing=1; shift ;;
    --glplanet-mode)
        case "$2" in
        globe | mercator | equirectangular | random) glplanet_mode=$2 ;;
        *) halvane_bad_use "--glplanet-mode: \"$2\" is not one of globe, mercator, equirectangular, random" ;;
        esac
        shift 2
        ;;
    --two-cores)
        [[ $2 =~ ^[0-9]+,[0-9]+$ ]] || halvane_bad_use "--two-cores: \"$2\" is not two cores C,C"
        halvane_whole_list --two-cores "$2" 0 $(($(getconf _NPROCESSORS_ONLN) - 1))
        [ "${2%,*}" != "${2#*,}" ] || halvane_bad_use "--two-cores: \"$2\" names one core twice"
        pair=$2
        shift 2
        ;;
    *) halvane_bad_use "unknown argument \"$1\"" ;;
    esac
done
glplanet=/usr/libexec/xscreensaver/glplanet
[ -x "$program" ] || { echo "benchmark: $program not built" >&2; exit 1; }

source "$here/xvfb-session.sh"
out=$(mktemp -d)
cleanup() { rm -rf "$out"; }
halvane_on_exit cleanup
halvane_start_xvfb
[ "$wine" = 1 ] && halvane_start_wine
cc -O2 -shared -fPIC -o "$out/swap_log.so" "$here/bench/swap_log.c" -ldl
cc -O2 -o "$out/host_window" "$here/bench/host_window.c" -lX11

cores=$(nproc)
# name|label|cpu list ("" for all)|render threads ("" for the default)|kind|window
# (WxH: the saver's own window; host:WxH: inside a host window of that size)|
# the glplanet configuration it compares with
configs=(
    "full|halvane, $cores threads|||halvane||glplanet"
    "2cores|halvane, 2 cores (taskset -c $pair, LP_NUM_THREADS=2)|$pair|2|halvane||glplanet2"
    "720p|halvane, 1280 x 720 window|||halvane|1280x720|"
    "72p|halvane, 128 x 72 window|||halvane|128x72|"
    "preview|halvane, 480 x 300 host window, 2 cores|$pair|2|halvane|host:480x300|glplanetpv"
)
[ "$wine" = 1 ] && configs+=("wine|Halvane.exe under Wine, $cores threads|||wine||glplanet")
if [ -x "$glplanet" ]; then
    configs+=("glplanet|glplanet ($glplanet_mode), default pacing|||glplanet||"
        "glplanet2|glplanet ($glplanet_mode), 2 cores|$pair|2|glplanet||"
        "glplanetpv|glplanet ($glplanet_mode), 480 x 300 host window, 2 cores|$pair|2|glplanet|host:480x300|")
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
    local name label cpus threads kind window compare
    IFS='|' read -r name label cpus threads kind window compare <<<"$1"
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
        [ -n "$window" ] && [ "${window#host:}" = "$window" ] && command+=(HALVANE_WINDOW="$window")
        ;;
    esac
    local host="" host_id="" size=${window#host:}
    if [ "$size" != "$window" ]; then
        "$out/host_window" "${size%x*}" "${size#*x}" >"$out/host.txt" &
        host=$!
        for _ in $(seq 1 100); do
            host_id=$(head -n 1 "$out/host.txt" 2>/dev/null || true)
            [ -n "$host_id" ] && break
            sleep 0.05
        done
        if [ -z "$host_id" ]; then
            kill "$host" 2>/dev/null || true
            echo "benchmark: the ${size} host window did not appear" >&2
            echo "fail - - - - - - -"
            return
        fi
    fi
    [ "$kind" != wine ] && command+=(LD_PRELOAD="$out/swap_log.so")
    [ -n "$cpus" ] && command+=(taskset -c "$cpus")
    local -a placement=(/s) glplanet_placement=(--root)
    [ -n "$host_id" ] && placement=(-window-id "$host_id") glplanet_placement=(-window-id "$host_id")
    case "$kind" in
    halvane) command+=("${2:-$program}" "${placement[@]}") ;;
    wine) command+=(wine "$root/build/windows/Halvane.exe" /s) ;;
    glplanet)
        command+=("$glplanet" "${glplanet_placement[@]}")
        [ "$glplanet_mode" != random ] && command+=(--mode "$glplanet_mode")
        ;;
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
        sleep "$limit" &
        wait $!
        kill -TERM "$pid" 2>/dev/null || true
    else
        # A stuck run ends after a generous bound (900 frames on 2 cores take
        # about two minutes); the watchdog holds no pipe of this shell open,
        # and its sleep goes with it.
        (
            exec >/dev/null 2>&1
            sleep $((frames + 120)) &
            trap 'kill $!; exit 0' TERM
            wait $!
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
    if [ -n "$host" ]; then
        kill "$host" 2>/dev/null || true
        wait "$host" 2>/dev/null || true
    fi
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
# The mean over the runs of each row's start, CPU-ms per frame and steady RSS,
# by row key, for the ratios under the table.
declare -A mean_start mean_cpu mean_rss
# Mean of the numbers among the words of $1 ("-" and "fail" left out; empty
# when there is none).
mean_of() {
    tr ' ' '\n' <<<"$1" | awk '$1 ~ /^[0-9.]+$/ { s += $1; n++ } END { if (n) printf "%.2f", s / n }'
}
# Prints the row of configuration $1 for the program $3 (empty: the default),
# labelled $2, and keeps its means under key $4.
row() {
    local config=$1 label=$2 which=$3 key=$4 r k
    local -a cells=() figures
    local starts="" cpus="" rsss=""
    for r in $(seq 1 "$runs"); do
        # A subshell as before (a step of a run may fail: a run that wrote no
        # report reads as "fail"), waited for so that a signal acts at once.
        (
            set +e
            run_one "$config" ${which:+"$which"}
        ) >"$out/figures" &
        wait $!
        read -r -a figures <"$out/figures"
        for k in 0 1 2 3 4 5 6 7; do
            if [ "$r" = 1 ]; then cells[k]=${figures[k]}; else cells[k]="${cells[k]} / ${figures[k]}"; fi
        done
        starts+=" ${figures[0]}" cpus+=" ${figures[4]}" rsss+=" ${figures[6]}"
    done
    echo "| $label | ${cells[0]} | ${cells[1]} | ${cells[2]} | ${cells[3]} | ${cells[4]} | ${cells[5]} | ${cells[6]} | ${cells[7]} |"
    mean_start[$key]=$(mean_of "$starts") mean_cpu[$key]=$(mean_of "$cpus") mean_rss[$key]=$(mean_of "$rsss")
}

# "a / b = r x" of two means, or "-" when either is missing.
ratio() {
    if [ -z "$1" ] || [ -z "$2" ]; then echo "-"; return; fi
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%g / %g = %.2f x", a, b, a / b; else print "-" }'
}

for config in "${configs[@]}"; do
    name=${config%%|*}
    if [ -n "$only" ] && [[ ",$only," != *",$name,"* ]]; then continue; fi
    label=$(cut -d'|' -f2 <<<"$config")
    kind=$(cut -d'|' -f5 <<<"$config")
    row "$config" "$label" "" "$name"
    if [ -n "$before" ] && [ "$kind" = halvane ]; then
        row "$config" "$label, before" "$before" "$name,before"
    fi
done
echo
echo "Each saver row beside the glplanet row of the same size and cores (means of the runs):"
echo
echo "| Saver row | beside | CPU-ms per frame | steady RSS MiB | start s |"
echo "|---|---|---|---|---|"
for config in "${configs[@]}"; do
    IFS='|' read -r name label _ _ _ _ compare <<<"$config"
    [ -n "$compare" ] && [ -n "${mean_cpu[$compare]+x}" ] || continue
    for key in "$name" "$name,before"; do
        [ -n "${mean_cpu[$key]+x}" ] || continue
        suffix=""
        [ "$key" = "$name" ] || suffix=", before"
        echo "| $label$suffix | $compare | $(ratio "${mean_cpu[$key]}" "${mean_cpu[$compare]}") | $(ratio "${mean_rss[$key]}" "${mean_rss[$compare]}") | $(ratio "${mean_start[$key]}" "${mean_start[$compare]}") |"
    done
done
echo
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
