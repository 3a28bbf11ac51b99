#!/usr/bin/env bash
# One end-to-end case of the saver shell on a real display, driven with
# synthetic input (XTest through xdotool) and checked from the outside: exit
# status, windows by title, screenshots.
#
#   e2e.sh CASE PROGRAM HOST RUNNER PREVIEW_BMP
#
# PROGRAM is the saver (the probe: the real entry and shell with a device that
# draws nothing), HOST the e2e_host helper, RUNNER "wine" for the Windows
# build or empty, PREVIEW_BMP the preview picture the program carries.
# Without DISPLAY the script starts its own virtual display (and Wine prefix).
set -u
case_name=$1 program=$2 host=$3 runner=${4:-} preview_bmp=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e_helpers.sh
source "$here/e2e_helpers.sh"
export HALVANE_PROBE_FRAMES=$work/frames

# start NAME ARGS...: the program under test in the background; its pid in
# $started.
start() {
    local name=$1
    shift
    start_program "$name" "$program" "$@"
}

setting() { run "$host" set "$1" "$2" >/dev/null 2>&1 || fail "cannot write setting $1"; }

# wine_managed Y|N: whether Wine leaves the windows of the programs started
# after this to a window manager (the test sessions say N: see
# halvane_make_wine_prefix). managed_for_this_case: Y, and N again when the
# case ends.
wine_managed() {
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$1" /f \
        </dev/null >/dev/null 2>&1
}
managed_for_this_case() {
    wine_managed Y || fail "cannot set Wine's Managed to Y"
    case_cleanup() { wine_managed N || echo "could not set Wine's Managed back to N" >&2; }
}

area_is_black() {
    local mean
    mean=$(convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -format '%[fx:mean]' info:)
    awk -v m="$mean" 'BEGIN { exit !(m < 0.01) }'
}

# Frames the probe has drawn so far. It rewrites the file every frame, so a
# read can find it empty: that counts as none yet.
frames() {
    local n
    n=$(tr -dc '0-9' <"$work/frames" 2>/dev/null)
    echo "${n:-0}"
}

# Waits for the preview window inside the host's (the host sees it on both
# platforms; Wine shows no X window for another process's child).
preview_shown() {
    eventually $((10 * slow)) output_has "$work/host.out" '^child$' || fail "no preview window in the host"
}

# frames_pass N: waits until the probe has started N more frames; false when
# it ends or stops drawing first. The loop handles every waiting message
# before it starts a frame, so by then the input sent before the call has
# been handled.
frames_pass() {
    local target=$(($(frames) + $1)) i
    for ((i = 0; i < 100 * slow; i++)); do
        [ "$(frames)" -ge "$target" ] && return 0
        kill -0 "$saver_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# A full-screen run of the probe, ready for input (its loop started frames):
# pointer parked first.
start_saver() {
    [ "${1:-}" = keep-setting ] || setting ExitOnMouse 0
    xdotool mousemove 700 500
    start saver /s
    saver_pid=$started
    window_named Halvane $((10 * slow)) >/dev/null || fail "no saver window titled Halvane"
    frames_pass 1 || fail "the saver started no frame"
}

# still_running: the saver is still there once what was sent so far is handled.
still_running() { frames_pass 2 && kill -0 "$saver_pid" 2>/dev/null; }

case $case_name in
preview)
    host_window 400 300 $((6000 * slow))
    start preview /p "$host_handle"
    preview_shown
    picture_matches 100 100 400 300
    # The host takes its window away: the preview ends with it.
    finishes "$started" $((15 * slow)) || fail "the preview outlived its host window"
    ;;
preview_narrow)
    # The other forms of the switch, and a host smaller than the picture.
    host_window 90 60 $((5000 * slow))
    start preview /p:"$host_handle"
    preview_shown
    picture_matches 100 100 90 60
    finishes "$started" $((15 * slow)) || fail "the preview outlived its host window"
    ;;
bad_preview_host)
    # A preview number that is no window: "Initialization failed..." in a box.
    start preview /p 4000000000
    box=$(window_named Halvane $((10 * slow))) || fail "no message box"
    screenshot
    cp "$work/shot.png" "/tmp/halvane-e2e-message-box.png"
    alive_after "$started" 0.5 || fail "the program ended before the box was answered"
    xdotool key --window "$box" Return 2>/dev/null || xdotool key Return
    finishes "$started" $((5 * slow)) || fail "Enter did not answer the box"
    ;;
test_mode)
    start test /t
    finishes "$started" $((5 * slow)) || fail "/t did not end by itself"
    ;;
password)
    start password -a
    finishes "$started" $((5 * slow)) || fail "/a did not end at once"
    grep -q . "$work/password.out" && fail "/a wrote something"
    ;;
saver_key)
    start_saver
    xdotool key x
    finishes "$saver_pid" $((5 * slow)) || fail "a key did not end the saver"
    window_named Halvane 1 >/dev/null && fail "the saver window is still there"
    true
    ;;
scene_key)
    # The real program: the scene shows, and a key ends the run cleanly. The
    # flight is seeded: from a random start the camera can face the night side
    # or bare sky for minutes, which rightly looks as plain as a blank screen
    # by this measure. Seed 5 faces the lit planet from its first frames on
    # (spread 0.075 to 0.093 over frames 20 to 1500 at 1920 x 1080).
    setting ExitOnMouse 0
    export HALVANE_SEED=5
    start scene /s
    unset HALVANE_SEED
    window_named Halvane $((20 * slow)) >/dev/null || fail "no saver window titled Halvane"
    for ((i = 0; i < 60; i++)); do
        sleep 1
        screenshot
        spread=$(convert "$work/shot.png" -format '%[fx:standard_deviation]' info:)
        awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' && break
    done
    cp "$work/shot.png" "/tmp/halvane-e2e-scene.png"
    awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' || fail "the screen stayed plain (spread $spread)"
    echo "scene shown after ${i}s (spread $spread)"
    xdotool key x
    finishes "$started" $((10 * slow)) || fail "a key did not end the run"
    window_named Halvane 1 >/dev/null && fail "the saver window is still there"
    true
    ;;
stuck_key | stuck_mouse)
    # The real program with one Present held for 20 s, as a driver stuck in a
    # frame would hold it: input still ends the run, within a second of the
    # frame being stuck, by the window's own rules.
    if [ "$case_name" = stuck_mouse ]; then setting ExitOnMouse 1; else setting ExitOnMouse 0; fi
    # Wine on a display without a window manager hands a key to the window
    # under the pointer (the watchdog's cover) only where it leaves its windows
    # to a manager; managing them itself, it gives the focus to the saver
    # window, whose stuck thread takes no key. So this case runs with Wine's
    # usual setting, not the unmanaged one of the test sessions.
    [ -n "$runner" ] && managed_for_this_case
    xdotool mousemove 700 500
    export HALVANE_HOLD_PRESENT=20
    start scene /s
    unset HALVANE_HOLD_PRESENT
    eventually $((30 * slow)) output_has "$work/scene.out" 'holding the Present of frame 20' ||
        fail "the held frame did not come"
    held=$(date +%s)
    x=700
    if [ "$case_name" = stuck_key ]; then
        # Neither the mouse (ExitOnMouse off) nor a system key ends it; the
        # watchdog has had its second once the hold is two seconds old.
        while [ $(($(date +%s) - held)) -lt 3 ]; do
            x=$((x + 9))
            xdotool mousemove "$x" 500 click 1
            sleep 0.2
        done
        xdotool key alt+x F10
        sleep 0.5
        kill -0 "$started" 2>/dev/null || fail "the mouse or a system key ended the stuck run"
    fi
    # Keys, or new pointer positions, until the run ends; before the hold is
    # over, or the frame's own end would have let the window procedure do it.
    while kill -0 "$started" 2>/dev/null && [ $(($(date +%s) - held)) -lt 14 ]; do
        if [ "$case_name" = stuck_key ]; then xdotool key x; else
            x=$((x + 9))
            xdotool mousemove "$x" 500
        fi
        sleep 0.2
    done
    finishes "$started" 1 || fail "input did not end the run while its frame was stuck"
    echo "ended $(($(date +%s) - held)) s into the 20 s hold"
    window_named Halvane 1 >/dev/null && fail "the saver window is still there"
    setting ExitOnMouse 0
    ;;
saver_mouse)
    setting ExitOnMouse 1
    start_saver keep-setting
    # Parked at (700, 500) when the window came: the first message counts.
    # Each position is handled before the next is sent, so none are merged.
    for x in 710 720 730 740; do
        xdotool mousemove "$x" 500
        frames_pass 2 || fail "the saver ended at position $x"
    done
    xdotool mousemove 740 500 # a repeat does not count
    xdotool click 1
    still_running || fail "the saver ended before the sixth distinct position"
    xdotool mousemove 750 500
    finishes "$saver_pid" $((5 * slow)) || fail "the sixth distinct position did not end the saver"
    setting ExitOnMouse 0
    ;;
saver_mouse_off)
    start_saver
    for x in 710 720 730 740 750 760 770 780; do
        xdotool mousemove "$x" 510
        frames_pass 2 || fail "mouse input ended the saver with ExitOnMouse off"
    done
    xdotool click 1 click 3
    still_running || fail "mouse input ended the saver with ExitOnMouse off"
    xdotool key space
    finishes "$saver_pid" $((5 * slow)) || fail "a key did not end the saver"
    ;;
saver_system_keys)
    start_saver
    xdotool key alt+x F10 alt+F4
    still_running || fail "a system key ended the saver"
    xdotool key Escape
    finishes "$saver_pid" $((5 * slow)) || fail "Escape did not end the saver"
    ;;
second_start)
    start_saver
    for switch in /c /p /s; do
        start second $switch 1234
        finishes "$started" $((5 * slow)) || fail "a second start ($switch) did not hand over and end"
    done
    still_running || fail "the first saver ended"
    xdotool key q
    finishes "$saver_pid" $((5 * slow)) || fail "a key did not end the saver"
    ;;
config_activates)
    # Started as the program itself, so that the end of the case ends it (a
    # stand-in left behind would be taken for a dialog by the next case).
    start_program dialog "$host" titled "Halvane v1.0" $((8000 * slow))
    eventually $((10 * slow)) output_has "$work/dialog.out" '^[0-9]'
    window_named "Halvane v1.0" 1 >/dev/null || fail "no stand-in dialog"
    for switch in /c -t; do
        start second "$switch"
        finishes "$started" $((5 * slow)) || fail "$switch beside the open dialog did not end"
    done
    # Wine keeps the foreground for the process the user worked with last, so
    # there only the hand-over itself (the second start ending) is checked.
    if [ -z "$runner" ]; then
        eventually 10 output_has "$work/dialog.out" activated ||
            fail "the open dialog was not brought to the front"
    fi
    ;;
suspend)
    # logind's PrepareForSleep on a private system bus.
    command -v dbus-daemon >/dev/null || { echo "no dbus-daemon: skipped"; exit 77; }
    cat >"$work/bus.conf" <<EOF
<busconfig><type>system</type><listen>unix:path=$work/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
EOF
    dbus-daemon --config-file="$work/bus.conf" --nofork >"$work/bus.out" 2>&1 &
    pids+=($!)
    eventually 10 test -S "$work/bus" || fail "the private system bus did not start"
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/bus
    start_saver
    dbus-send --bus="$DBUS_SYSTEM_BUS_ADDRESS" --type=signal /org/freedesktop/login1 \
        org.freedesktop.login1.Manager.PrepareForSleep boolean:false
    still_running || fail "waking up ended the saver"
    dbus-send --bus="$DBUS_SYSTEM_BUS_ADDRESS" --type=signal /org/freedesktop/login1 \
        org.freedesktop.login1.Manager.PrepareForSleep boolean:true
    finishes "$saver_pid" 5 || fail "the suspend notice did not end the saver"
    ;;
hack_window)
    # Under the X screensaver daemon: drawn into the window it hands over,
    # also when the daemon's command line asks for the root window as well.
    host_window 320 240 10000
    XSCREENSAVER_WINDOW=$host_handle "$program" -root >"$work/hack.out" 2>&1 &
    hack_pid=$!
    pids+=("$hack_pid")
    id=$(window_named Halvane 10) || fail "no saver window"
    geometry=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$geometry" = "320x240" ] || fail "the saver window is $geometry, not the host's 320x240"
    xwininfo -id "$id" -tree | grep -q "Parent window id: $(printf '0x%x' "$host_handle")" ||
        fail "the saver window is not inside the host window"
    # A daemon may lay its window out after handing it over (a settings
    # preview starts small): the saver window follows the host's size.
    xdotool windowsize "$host_handle" 200 150
    follows() { xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {exit !(w == 200 && h == 150)}'; }
    eventually 10 follows || fail "the saver window did not follow the host to 200x150"
    kill "$hack_pid"
    ;;
directx_prompt)
    # No Direct3D library: the prompt; No ends the run, Yes opens the page first.
    fake_opener
    export HALVANE_PROBE_NO_D3D=1
    for answer in n Return; do
        start prompt /s
        box=$(window_named "Halvane Error" $((10 * slow))) || fail "no DirectX prompt"
        [ "$answer" = n ] && { screenshot; cp "$work/shot.png" /tmp/halvane-e2e-directx-prompt.png; }
        xdotool key "$answer"
        finishes "$started" $((5 * slow)) || fail "answering $answer did not end the program"
        window_named Halvane 1 >/dev/null && fail "a saver window was made without Direct3D"
        if [ "$answer" = n ]; then
            [ -e "$work/opened" ] && fail "No opened the download page"
        else
            eventually 10 grep -qx "https://docs.mesa3d.org/download.html" "$work/opened" 2>/dev/null ||
                fail "Yes did not open the download page: $(cat "$work/opened" 2>/dev/null)"
        fi
    done
    ;;
help)
    out=$(run "$program" --help) || fail "--help failed"
    for word in /s /c /p /t /a -window-id -root; do
        grep -q -- "$word" <<<"$out" || fail "--help does not mention $word"
    done
    ;;
no_display)
    # Without a display the box goes to standard error with its default answer.
    DISPLAY= run "$program" /p 1234 >"$work/nodisplay.out" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "ended with $status"
    grep -q "Halvane: Initialization failed..." "$work/nodisplay.out" || fail "no message on stderr"
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "ok [$case_name]"
