#!/usr/bin/env bash
# Frame-time scan: runs the saver's scene for many frames in every combination
# of seeds, windows and core counts, and prints per combination the first
# frame, the longest frame after it (with its number) and how many frames
# after the first took over 100 ms and over 1 s, then the longest of all.
#
#   tools/frame-scan.sh [--seeds 7,11,22,33] [--windows 1280x720,640x360,128x72]
#                       [--cores all,2] [--frames 5000] [--lanes N [--first-core C]] [--paced]
#                       [--wine] [--program PATH] [--keep DIR] [--views yes|no|only] [--help]
#
# --program is the saver to run (default: this tree's build, build/linux/halvane,
# or with --wine build/windows/Halvane.exe), say an older build's copy for a
# before/after comparison; --keep DIR keeps every run's report there.
#
# Frame times come from the saver's report (HALVANE_REPORT: each frame from its
# start until it is finished). Frames run back to back (HALVANE_UNPACED=1),
# which gives the same frames as the 30 ms pacing in less time; --paced keeps
# the pacing. "2" cores is `taskset` to two cores with LP_NUM_THREADS=2;
# --lanes N runs N combinations at once, lane k on cores C + 2k and C + 2k + 1 (an "all"
# combination then shares the machine with the other lanes, so run those with
# one lane when their figures matter). --wine runs the Windows build under
# Wine instead. A run that has not finished after a generous bound is ended
# and shown as such.
#
# Then, unless --views no, halvane-d3dtest (beside the saver) draws only the
# planet's surface, for each core count, in the three views where the normal
# map's anisotropic reads once ran away on Mesa 22.3 (seconds to minutes in one
# frame): seed 7's frames 176 (1280 x 720), 638 (128 x 72) and 680
# (1920 x 1080), with the program constants the saver set for them (kept in
# planet_views in this script). --views only skips the scene runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/command-line.sh"
source "$root/tools/script-ends.sh"
halvane_name_failures
seeds=7,11,22,33
windows=1280x720,640x360,128x72
cores=all,2
frames=5000
lanes=1
base=0
paced=0
wine=0
program=""
keep=""
views=yes
while [ $# -gt 0 ]; do
    case "$1" in
    --seeds | --windows | --cores | --frames | --lanes | --first-core | --program | --keep | --views)
        halvane_value "$@"
        ;;
    esac
    case "$1" in
    --help | -h)
        halvane_usage
        exit 0
        ;;
    --seeds) halvane_whole_list --seeds "$2" 0 4294967295; seeds=$2; shift ;;
    --windows)
        [[ $2 =~ ^[0-9]+x[0-9]+(,[0-9]+x[0-9]+)*$ ]] ||
            halvane_bad_use "--windows: \"$2\" is not a list of WxH sizes"
        windows=$2
        shift
        ;;
    --cores)
        [[ $2 =~ ^(all|[1-9][0-9]*)(,(all|[1-9][0-9]*))*$ ]] ||
            halvane_bad_use "--cores: \"$2\" is not a list of \"all\" and core counts"
        cores=$2
        shift
        ;;
    --frames) halvane_whole --frames "$2" 2 100000000; frames=$2; shift ;;
    --lanes) halvane_whole --lanes "$2" 1 64; lanes=$2; shift ;;
    --first-core) halvane_whole --first-core "$2" 0 $(($(getconf _NPROCESSORS_ONLN) - 1)); base=$2; shift ;;
    --paced) paced=1 ;;
    --wine) wine=1 ;;
    --program)
        [ -f "$2" ] || halvane_bad_use "--program: no file \"$2\""
        program=$(realpath "$2")
        shift
        ;;
    --keep) keep=$2; shift ;;
    --views)
        case $2 in yes | no | only) ;; *) halvane_bad_use "--views: \"$2\" is not yes, no or only" ;; esac
        views=$2
        shift
        ;;
    *) halvane_bad_use "unknown argument \"$1\"" ;;
    esac
    shift
done

if [ -z "$program" ]; then
    program=$root/build/linux/halvane
    [ "$wine" = 1 ] && program=$root/build/windows/Halvane.exe
fi
out=${keep:-$(mktemp -d)}
mkdir -p "$out"
out=$(realpath "$out")
source "$root/tools/xvfb-session.sh"
# One display a lane: a saver that finds another one's window on its display
# ends at once.
displays=() servers=()
cleanup() {
    [ ${#servers[@]} -gt 0 ] && kill "${servers[@]}" 2>/dev/null
    HALVANE_XVFB_PID=""
    [ -n "$keep" ] || rm -rf "$out"
}
halvane_on_exit cleanup
for _ in $(seq 1 "$lanes"); do
    halvane_start_xvfb
    displays+=("$DISPLAY")
    servers+=("$HALVANE_XVFB_PID")
done
[ "$wine" = 1 ] && halvane_start_wine

# Runs one combination; prints its table row.
run_one() {
    local seed=$1 window=$2 count=$3 lane=$4
    local name="s$seed-$window-$count"
    local report="$out/$name.report" config="$out/$name.config"
    rm -f "$report"
    mkdir -p "$config"
    local reported=$report
    [ "$wine" = 1 ] && reported=$(winepath -w "$report")
    local -a command=(env XDG_CONFIG_HOME="$config" HALVANE_SEED="$seed"
        HALVANE_WINDOW="$window" HALVANE_FRAMES="$frames" HALVANE_REPORT="$reported")
    [ "$paced" = 0 ] && command+=(HALVANE_UNPACED=1)
    if [ "$count" != all ]; then
        local first=$((base + lane * count)) last
        last=$((first + count - 1))
        command+=(LP_NUM_THREADS="$count" taskset -c "$first-$last")
    fi
    # A generous bound: half a second a frame, and ten minutes more.
    local bound=$((frames / 2 + 600))
    if [ "$wine" = 1 ]; then
        (cd "$(dirname "$program")" && timeout "$bound" "${command[@]}" wine "./$(basename "$program")" /s \
            </dev/null >/dev/null 2>&1) || true
    else
        timeout "$bound" "${command[@]}" "$program" /s \
            </dev/null >/dev/null 2>&1 || true
    fi
    if [ ! -s "$report" ]; then
        printf '| %s | %s | %s | - | - | no report: ended after %s s | - | - |\n' \
            "$seed" "$window" "$count" "$bound"
        return
    fi
    tr -d '\r' <"$report" | awk -v seed="$seed" -v window="$window" -v cores="$count" '
        $1 == "frame" {
            n = $2; ms = $4; frames++
            if (n == 1) { first = ms; next }
            if (ms > longest) { longest = ms; at = n }
            if (ms > 100) over100++
            if (ms > 1000) over1s++
        }
        END {
            printf "| %s | %s | %s | %d | %.0f | %.1f | %d | %d | %d |\n", seed, window, cores,
                frames, first, longest, at, over100, over1s
        }'
}

echo "Frame-time scan on $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$program$([ "$wine" = 1 ] && echo " under Wine"), $frames frames a run, $([ "$paced" = 1 ] && echo paced || echo unpaced)"
echo
if [ "$views" != only ]; then
    echo "| seed | window | cores | frames | first ms | longest after the first, ms | at frame | over 100 ms | over 1 s |"
    echo "|---|---|---|---|---|---|---|---|---|"
    combinations=()
    for seed in ${seeds//,/ }; do
        for window in ${windows//,/ }; do
            for count in ${cores//,/ }; do
                combinations+=("$seed $window $count")
            done
        done
    done
    lane_pids=()
    for lane in $(seq 0 $((lanes - 1))); do
        (
            export DISPLAY=${displays[$lane]}
            for i in "${!combinations[@]}"; do
                [ $((i % lanes)) = "$lane" ] || continue
                # shellcheck disable=SC2086
                run_one ${combinations[$i]} "$lane" >"$out/row-$i"
            done
        ) &
        lane_pids+=($!)
    done
    wait "${lane_pids[@]}"
    for i in "${!combinations[@]}"; do cat "$out/row-$i"; done | tee "$out/rows"
    echo
    awk -F'|' '$7 + 0 > worst { worst = $7 + 0; line = $0 }
        { over100 += $9; over1s += $10 }
        END { printf "Longest frame after the first: %.1f ms (%s); frames over 100 ms: %d, over 1 s: %d\n",
              worst, line, over100, over1s }' "$out/rows"
fi

# Views in which the surface pass once ran away on Mesa 22.3 (13 s and 12 s a
# frame through our layer, 32 s under Wine): the constants the saver had set
# for that frame (eye; sun direction x, y; view x projection, row by row).
planet_views=(
    "seed 7 frame 176|1280x720|0.521142364,-0.116161093,-1.90533996,0.475536683,-0.879695892,1.32414317,0.212272957,-0.203725502,-0.203723386,-0.067902863,2.36977267,0.184330031,0.184328124,0.293572098,-0.409321666,0.961529553,0.961519599,-0.138600037,-0.615245938,1.85962152,1.95960236"
    "seed 7 frame 638|128x72|-1.1725868,-0.377614111,-1.65529811,-0.0126549085,-0.999919923,1.0824095,-0.361311495,0.585061848,0.585055768,-0.0340378769,2.3170929,0.279664725,0.279661834,-0.819378793,-0.573551476,0.761256278,0.76124841,-0.0999502093,-0.498100698,1.95174599,2.05172586"
    "seed 7 frame 680|1920x1080|-1.24767268,-0.385987878,-1.61430728,-0.058823932,-0.998268425,1.04716957,-0.401927471,0.614551425,0.614545047,-0.0227458458,2.31660771,0.280972987,0.280970067,-0.864331543,-0.547914028,0.737157643,0.737150013,-0.0975513831,-0.491793156,1.96520901,2.06518865"
)

# Draws one view three times; prints its table row.
run_view() {
    local name=$1 window=$2 constants=$3 count=$4
    local -a command=(env)
    if [ "$count" != all ]; then
        command+=(LP_NUM_THREADS="$count" taskset -c "$base-$((base + count - 1))")
    fi
    local -a view=(--width "${window%x*}" --height "${window#*x}" --frames 3 --fps
        --planet "$constants")
    # In the background and waited for, so that a signal acts at once.
    if [ "$wine" = 1 ]; then
        (cd "$(dirname "$program")" && exec timeout 600 "${command[@]}" wine ./halvane-d3dtest.exe \
            "${view[@]}") </dev/null >"$out/view.out" 2>&1 &
    else
        timeout 600 "${command[@]}" "$(dirname "$program")/halvane-d3dtest" "${view[@]}" \
            </dev/null >"$out/view.out" 2>&1 &
    fi
    wait $! || true
    local seconds
    seconds=$(tr -d '\r' <"$out/view.out" | sed -n 's/^longest frame \([0-9.]*\) s$/\1/p')
    if [ -z "$seconds" ]; then
        printf '| %s | %s | %s | did not finish within 600 s |\n' "$name" "$window" "$count"
        return
    fi
    awk -v s="$seconds" -v name="$name" -v window="$window" -v cores="$count" \
        'BEGIN { printf "| %s | %s | %s | %.1f |\n", name, window, cores, s * 1000 }'
}

if [ "$views" != no ]; then
    echo
    echo "Planet surface alone (halvane-d3dtest --planet) in the views that once stalled, 3 frames each"
    echo
    echo "| view | window | cores | longest frame, ms |"
    echo "|---|---|---|---|"
    export DISPLAY=${displays[0]}
    for entry in "${planet_views[@]}"; do
        IFS='|' read -r name window constants <<<"$entry"
        for count in ${cores//,/ }; do
            run_view "$name" "$window" "$constants" "$count"
        done
    done | tee "$out/views"
    echo
    awk -F'|' '/did not finish/ { stuck++ } $5 + 0 > worst { worst = $5 + 0; line = $0 }
        $5 + 0 > 1000 { over1s++ }
        END { printf "Longest planet view frame: %.1f ms (%s); over 1 s: %d, unfinished: %d\n",
              worst, line, over1s, stuck }' "$out/views"
fi
echo "Load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
