#!/usr/bin/env bash
# Full-screen speed of the Windows build under Wine beside the Linux build, run
# by run, outside the test suite: start to first frame, drawing times (mean,
# 99th percentile, longest), the longest time between two frame starts, frames
# per second, CPU use (cores and CPU-ms a frame) and stretches in which the
# process kept at least one core busy while no frame started.
#
#   tools/measure-wine-speed.sh [RUNS [FRAMES]]     (default 5 runs, 900 frames)
#   tools/measure-wine-speed.sh --help              this text
#
# Runs, on a 1920 x 1080 virtual display of its own, with seed 7:
#   1. RUNS runs of the Windows build in a row with one Wine prefix (made once,
#      before the first run's clock starts);
#   2. RUNS runs, each with a fresh prefix (made before its clock starts);
# and after every Windows run one run of the Linux build, so that each pair
# sees about the same machine load.
# Environment: BUILD (default build), PIN (a CPU list for taskset, e.g. 0-7,
# applied to every measured program), KEEP (a folder to keep the raw files in).
# Prints one table row a run and the load average before and after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/command-line.sh"
source "$root/tools/script-ends.sh"
halvane_name_failures
case "${1:-}" in --help | -h) halvane_usage; exit 0 ;; esac
[ $# -le 2 ] || halvane_bad_use "takes at most RUNS and FRAMES"
runs=${1:-5} frames=${2:-900}
halvane_whole RUNS "$runs" 1 100
halvane_whole FRAMES "$frames" 2 1000000
[ -z "${PIN:-}" ] || [[ $PIN =~ ^[0-9]+(-[0-9]+)?(,[0-9]+(-[0-9]+)?)*$ ]] ||
    halvane_bad_use "PIN: \"$PIN\" is not a CPU list such as 0-7 or 10,11"
build=$(realpath "${BUILD:-$root/build}")
exe=$build/windows/Halvane.exe linux=$build/linux/halvane
for f in "$exe" "$linux"; do [ -e "$f" ] || { echo "missing $f: build first" >&2; exit 1; }; done
source "$root/tools/xvfb-session.sh"
out=${KEEP:-$(mktemp -d)}
mkdir -p "$out"
pin=()
[ -n "${PIN:-}" ] && pin=(taskset -c "$PIN")
prefixes=()
cleanup() {
    for p in "${prefixes[@]}"; do
        WINEPREFIX=$p/prefix wineserver -k >/dev/null 2>&1
        rm -rf "$p"
    done
    [ -n "${KEEP:-}" ] || rm -rf "$out"
}
halvane_on_exit cleanup
halvane_start_xvfb
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" WINEDEBUG=-all

# new_prefix: makes a Wine prefix and points WINEPREFIX at it.
new_prefix() {
    WINEPREFIX=$(mktemp -d)/prefix
    export WINEPREFIX
    prefixes+=("$(dirname "$WINEPREFIX")")
    halvane_make_wine_prefix
    timeout 60 wineserver -w || true
}

# sample PID FILE: every 0.25 s one line "unix_ms stat:jiffies tid:jiffies ..."
# (the whole process, which keeps the time of ended threads, then each
# thread), until the process ends.
sample() {
    local pid=$1 file=$2
    while [ -d "/proc/$pid" ]; do
        # Fields after "pid (name) ": 12 and 13 are user and system time.
        awk -v now="$(date +%s%3N)" 'BEGIN { printf "%s", now }
            { tid = FILENAME; gsub(/^\/proc\/[0-9]+\/|task\/|\/stat$/, "", tid)
              line = $0; sub(/^.*\) /, "", line); split(line, f, " ")
              printf " %s:%d", tid, f[12] + f[13] }
            END { print "" }' /proc/"$pid"/stat /proc/"$pid"/task/*/stat >>"$file" 2>/dev/null || true
        sleep 0.25
    done
}

# measure NAME COMMAND...: one run; its report, samples and start time in $out/NAME.*
measure() {
    local name=$1
    shift
    : >"$out/$name.samples"
    local start pid
    start=$(date +%s%3N)
    HALVANE_SEED=7 HALVANE_FRAMES=$frames HALVANE_REPORT="$out/$name.report" \
        "${pin[@]}" timeout 900 "$@" /s </dev/null >"$out/$name.out" 2>&1 &
    pid=$!
    # The measured process: timeout's child (wine execs the program in place).
    local child=""
    for _ in $(seq 1 100); do
        child=$(pgrep -P "$pid" | head -n 1 || true)
        [ -n "$child" ] && break
        sleep 0.02
    done
    [ -n "$child" ] && sample "$child" "$out/$name.samples" &
    local sampler=$!
    wait "$pid" || true
    wait "$sampler" 2>/dev/null || true
    [ -n "${WINEPREFIX:-}" ] && { timeout 60 wineserver -w || true; }
    echo "$start" >"$out/$name.start"
    tr -d '\r' <"$out/$name.report" >"$out/$name.tmp" 2>/dev/null && mv "$out/$name.tmp" "$out/$name.report"
}

# row NAME: the table row of a run.
row() {
    local name=$1
    awk -v name="$name" -v start="$(cat "$out/$name.start")" -v frames="$frames" '
        FILENAME ~ /report$/ {
            if ($1 == "frame") { fs[$2] = $3; n = $2; if ($4 <= 1000) { calm += $4; ncalm++ } }
            else v[$1] = $2
            next
        }
        $2 ~ /^stat:/ {   # samples: unix ms, the process, then its threads
            t[++s] = $1; split($2, p, ":"); j[s] = p[2]
        }
        END {
            if (!("frames" in v) || v["frames"] + 0 < frames) {
                printf "%-10s did not finish (%s frames)\n", name, v["frames"] + 0; exit
            }
            first = v["first_frame_unix_ms"]
            # Wall-clock start of every frame.
            for (k = 1; k <= n; k++) w[k] = first + fs[k]
            # Busy stretches without frames: sample intervals with at least one
            # core in use and no frame start inside, merged when adjacent.
            busy = 0; longest = 0; run = 0; k = 1
            for (i = 2; i <= s; i++) {
                dt = (t[i] - t[i - 1]) / 1000; if (dt <= 0) continue
                cores = (j[i] - j[i - 1]) / 100 / dt
                while (k <= n && w[k] < t[i - 1]) k++
                framed = (k <= n && w[k] <= t[i]) || t[i] < first || t[i - 1] > w[n]
                if (!framed && cores >= 1.0) { run += dt; busy += dt; if (run > longest) longest = run }
                else run = 0
            }
            # CPU over the frames (first to last frame start).
            cpu0 = ""; for (i = 1; i <= s; i++) { if (t[i] >= first && cpu0 == "") { cpu0 = j[i]; t0 = t[i] } if (t[i] <= w[n]) { cpu1 = j[i]; t1 = t[i] } }
            cores = (t1 > t0) ? (cpu1 - cpu0) / 100 / ((t1 - t0) / 1000) : 0
            cpums = (n > 1 && t1 > t0) ? (cpu1 - cpu0) * 10 / ((t1 - t0) / (w[n] - w[1]) * (n - 1)) : 0
            printf "%-10s %8d %8.2f %8.2f %8.2f %9.2f %9.2f %6.2f %6.2f %8.1f %7.1f\n", name,
                first - start, v["mean_draw_ms"], ncalm ? calm / ncalm : 0, v["p99_draw_ms"], v["max_draw_ms"],
                v["max_period_ms"], v["frames_per_second"], cores, cpums, longest
        }' "$out/$name.report" "$out/$name.samples"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
header=$(printf "%-10s %8s %8s %8s %8s %9s %9s %6s %6s %8s %7s" run first_ms D_mean D_mean1s \
    D_p99 D_max period_max fps cores cpu_ms busy_s)
rows=()
new_prefix
for i in $(seq 1 "$runs"); do
    measure "wine-one-$i" wine "$exe"
    rows+=("$(row "wine-one-$i")")
    measure "linux-a-$i" "$linux"
    rows+=("$(row "linux-a-$i")")
done
for i in $(seq 1 "$runs"); do
    new_prefix
    measure "wine-new-$i" wine "$exe"
    rows+=("$(row "wine-new-$i")")
    measure "linux-b-$i" "$linux"
    rows+=("$(row "linux-b-$i")")
done
echo "Halvane full screen 1920 x 1080, seed 7, $frames frames; $(nproc) cores${PIN:+, pinned to $PIN}"
echo "load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "first_ms: launch to first scene frame; D: drawing time a frame (ms), D_mean1s without the"
echo "frames over 1 s; period_max: longest"
echo "time between frame starts (ms); cores and cpu_ms: CPU of the process's threads over the"
echo "frames; busy_s: longest stretch (s) with at least one core busy and no frame started."
echo "wine-one: one prefix for all its runs; wine-new: a fresh prefix each; linux-a/b: the Linux"
echo "build right after the Windows run above it."
echo "$header"
printf '%s\n' "${rows[@]}"
[ -n "${KEEP:-}" ] && echo "raw files: $out"
exit 0
