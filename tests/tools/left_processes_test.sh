#!/usr/bin/env bash
# The measuring tools leave no process behind: tools/benchmark.sh and
# tools/frame-scan.sh, run with a stand-in for the saver (a script that
# writes the saver's report, or that hangs as a stuck saver would, with a
# child of its own), once to their end and once ended by SIGTERM and by SIGINT
# while the stand-in runs. Afterwards no process of the run is left: none
# carries the mark every process of the run inherits in its environment (the
# display, the guard's sleep, the host window, the sampler, the stand-in and
# its child).
#
#   left_processes_test.sh SOURCE
set -uo pipefail
source_dir=$1
work=$(mktemp -d) || { echo "FAIL: cannot make a work directory" >&2; exit 1; }
mark=HALVANE_LEFT_PROCESSES_TEST=$$.$RANDOM
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# The processes that carry this run's mark: "pid command" lines.
marked() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" = $$ ] || [ "$pid" = "$BASHPID" ] && continue
        { tr '\0' '\n' <"$environ" | grep -x "$mark" >/dev/null; } 2>/dev/null &&
            echo "$pid $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
    done
    return 0
}
cleanup() {
    local pid
    marked | while read -r pid _; do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# The stand-in: a report as the saver writes one, after a child of its own
# has started; "hang" waits for ever instead, as a stuck saver.
cat >"$work/saver" <<'EOF'
#!/usr/bin/env bash
sleep 300 &
touch "$STAND_IN_STARTED"
[ "$STAND_IN" = hang ] && wait
now=$(($(date +%s%N) / 1000000))
{
    echo "first_frame_unix_ms $((now - 4000))"
    echo "frames ${HALVANE_FRAMES:-30}"
    echo "mean_draw_ms 5.0"
    echo "max_period_ms 40.0"
    echo "frames_per_second 30.0"
    for n in 1 2 3; do echo "frame $n $((n * 33)) 5.0"; done
} >"$HALVANE_REPORT"
kill $!
EOF
chmod +x "$work/saver"

# run NAME HOW COMMAND...: runs the tool with the mark; HOW is "end" (to its
# own end), TERM or INT (sent once the stand-in runs); then checks that no
# marked process is left within 10 s.
run() {
    local name=$1 how=$2 i left
    shift 2
    rm -f "$work/started"
    # SIGINT stays as it is for the tool (a background job of a script
    # would ignore it).
    env "$mark" STAND_IN_STARTED="$work/started" STAND_IN=$([ "$how" = end ] && echo report || echo hang) \
        perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' "$@" >"$work/$name.out" 2>&1 &
    local tool=$!
    if [ "$how" != end ]; then
        for ((i = 0; i < 600; i++)); do
            [ -e "$work/started" ] && break
            kill -0 "$tool" 2>/dev/null || break
            sleep 0.1
        done
        [ -e "$work/started" ] || { fail "$name: the stand-in never started"; cat "$work/$name.out" >&2; }
        kill -"$how" "$tool"
    fi
    for ((i = 0; i < 600; i++)); do
        kill -0 "$tool" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$tool" 2>/dev/null && fail "$name: the tool did not end within 60 s"
    wait "$tool"
    echo "$name: the tool ended with status $?"
    for ((i = 0; i < 100; i++)); do
        left=$(marked)
        [ -z "$left" ] && break
        sleep 0.1
    done
    if [ -n "$left" ]; then
        fail "$name: processes left behind:"$'\n'"$left"
        echo "--- what the tool printed" >&2
        cat "$work/$name.out" >&2
    fi
}

# The 72p row runs the saver alone, the preview row inside the host window
# on two cores (the machine's first two).
benchmark=(bash "$source_dir/tools/benchmark.sh" --program "$work/saver" --only 72p,preview
    --frames 30 --runs 1 --two-cores 0,1)
scan=(bash "$source_dir/tools/frame-scan.sh" --program "$work/saver" --seeds 7 --windows 128x72
    --cores all --frames 30 --views no)
if [ "$(getconf _NPROCESSORS_ONLN)" -gt 1 ]; then
    run benchmark-end end "${benchmark[@]}"
    for row in '128 x 72 window' '480 x 300 host window, 2 cores'; do
        grep -q "^| halvane, $row | [-0-9.]* | 5.0 |" "$work/benchmark-end.out" ||
            { fail "benchmark: no $row row of the stand-in's report"; cat "$work/benchmark-end.out" >&2; }
    done
    run benchmark-term TERM "${benchmark[@]}"
    run benchmark-int INT "${benchmark[@]}"
fi
run frame-scan-end end "${scan[@]}"
grep -q '^| 7 | 128x72 | all | 3 ' "$work/frame-scan-end.out" ||
    { fail "frame-scan: no row of the stand-in's report"; cat "$work/frame-scan-end.out" >&2; }
run frame-scan-term TERM "${scan[@]}"
run frame-scan-int INT "${scan[@]}"
[ "$failures" -eq 0 ] && echo "no process of any run was left behind"
exit $((failures > 0))
