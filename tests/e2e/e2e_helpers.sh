# shellcheck shell=bash
# Sourced by the end-to-end scripts (tests/e2e/e2e.sh, tests/dialog/dialog_e2e.sh)
# once they have set case_name and runner ("wine" for the Windows build, or
# empty): a work directory that goes at the end with every program started,
# a display (and Wine prefix) of its own when none is given, a registry file
# of the case's own, and the waits and pictures the cases check with.
#
# Sets work, pids and slow (how many times longer a Wine start takes).
# failed_shot, when set, names where fail keeps the last screenshot.
work=$(mktemp -d) || { echo "FAIL: cannot make a work directory" >&2; exit 1; }
pids=()

# At the end: the programs started (and what they started), case_cleanup
# when the case defined one, the session when it is this script's own.
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    halvane_end_started
    declare -F case_cleanup >/dev/null && case_cleanup
    [ -n "${own_session:-}" ] && halvane_stop_session
    rm -rf "$work"
}

# fail MESSAGE: the message, what the started programs wrote, and the end.
fail() {
    echo "FAIL [$case_name]: $*" >&2
    for f in "$work"/*.out; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
    [ -n "${failed_shot:-}" ] && [ -e "$work/shot.png" ] && cp "$work/shot.png" "$failed_shot"
    exit 1
}

# shellcheck source=tools/xvfb-session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb-session.sh"
# shellcheck source=tools/script-ends.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/script-ends.sh"
halvane_on_exit cleanup
if [ -z "${DISPLAY:-}" ]; then
    own_session=1
    halvane_start_xvfb
fi
if [ -n "$runner" ] && [ -z "${WINEPREFIX:-}" ]; then
    own_session=1
    halvane_start_wine
fi
export HALVANE_REGISTRY_FILE=$work/registry
[ -n "$runner" ] && halvane_wine_fresh_settings
slow=1
[ -n "$runner" ] && slow=4 # a Wine process takes seconds to start

run() { if [ -n "$runner" ]; then "$runner" "$@"; else "$@"; fi; }

# start_program NAME PROGRAM ARGS...: in the background, its output in
# $work/NAME.out; its pid in $started.
start_program() {
    local name=$1
    shift
    # Started directly, not through run(), so that $! is the program itself.
    if [ -n "$runner" ]; then
        "$runner" "$@" >"$work/$name.out" 2>&1 &
    else
        "$@" >"$work/$name.out" 2>&1 &
    fi
    started=$!
    pids+=("$started")
}

# finishes PID SECONDS: true when the process ended in time with status 0.
finishes() {
    local pid=$1 limit=$(($2 * 10)) i status
    for ((i = 0; i < limit; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            [ "$status" -eq 0 ] || fail "pid $pid ended with status $status"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

alive_after() { sleep "$2"; kill -0 "$1" 2>/dev/null; }

# eventually SECONDS COMMAND...: true as soon as COMMAND succeeds, tried every
# tenth of a second; false when it has not within SECONDS. For what the
# program shows after input: the screen catches up when the program gets to it.
eventually() {
    local i limit=$(($1 * 10))
    shift
    for ((i = 0; i < limit; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# output_has FILE PATTERN: a line of FILE (a program's output) matches. (Not
# grep -q: under pipefail, tr still writing a long file when -q stops would
# die of SIGPIPE and fail the pipe.)
output_has() { { tr -d '\r' <"$1"; } 2>/dev/null | grep "$2" >/dev/null; }

# window_named TITLE SECONDS: the id of a window with exactly this title.
window_named() {
    local i limit=$(($2 * 10)) id
    for ((i = 0; i < limit; i++)); do
        id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

screenshot() { xwd -root -silent | convert xwd:- "$work/shot.png"; }

# fake_opener: an xdg-open first on the PATH that notes each address it is
# given in $work/opened.
fake_opener() {
    mkdir -p "$work/bin"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> %s/opened\n' "$work" >"$work/bin/xdg-open"
    chmod +x "$work/bin/xdg-open"
    export PATH=$work/bin:$PATH
}

# host_window W H MS [FILE]: a host window of the helper program $host, W x H
# at (100, 100), for MS milliseconds; its handle in $host_handle. The helper
# says "child" in $work/host.out once a preview window is inside it. With
# FILE, it takes each size "W H" written there and says "size W H".
host_window() {
    start_program host "$host" host "$@"
    host_pid=$started
    local i
    for ((i = 0; i < 100 * slow; i++)); do
        host_handle=$(head -n 1 "$work/host.out" 2>/dev/null | tr -d '\r')
        [[ "$host_handle" =~ ^[0-9]+$ ]] && return 0
        sleep 0.1
    done
    fail "the host window did not appear"
}

# shows_picture X Y W H: a new screenshot whose area, scaled to the picture's
# size, looks like the preview picture $preview_bmp (root-mean-square
# difference below 8%); the difference in $difference.
shows_picture() {
    screenshot
    convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -resize '152x112!' "$work/area.png"
    difference=$(compare -metric RMSE "$work/area.png" "$preview_bmp" null: 2>&1 |
        sed -n 's/.*(\(.*\)).*/\1/p')
    awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.08) }'
}

# picture_matches X Y W H: the area comes to show the preview picture within
# ten seconds (the preview paints once its window is up).
picture_matches() {
    if [ -n "$runner" ]; then
        # Wine shows no window of one process inside another's on the X
        # display; the picture itself is checked in-process (shell_windows_test).
        return 0
    fi
    eventually 10 shows_picture "$@" || {
        cp "$work/shot.png" "/tmp/halvane-e2e-$case_name.png"
        fail "area $3x$4+$1+$2 differs from the preview picture by '$difference' (screenshot kept in /tmp/halvane-e2e-$case_name.png)"
    }
    echo "area $3x$4+$1+$2 matches the preview picture (RMSE $difference)"
}
