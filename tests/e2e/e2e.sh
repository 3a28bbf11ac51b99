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

# report_value KEY: the value of the report's line "KEY value".
report_value() { tr -d '\r' <"$work/report" 2>/dev/null | awk -v k="$1" '$1 == k { print $2; exit }'; }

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
    # A preview host window that is not there, or none at all: the program
    # says so on standard error and ends by itself. A box would wait behind
    # the host's window (a settings panel's) for a click nobody can give.
    for args in "/p" "/p 0" "/p 12345678" "/p 4000000000" "/p:abc"; do
        # shellcheck disable=SC2086 # the switch and its number are two words
        start preview $args
        finishes "$started" $((5 * slow)) || fail "'$args' did not end by itself within $((5 * slow)) s"
        output_has "$work/preview.out" 'Initialization failed\.\.\.: ' ||
            fail "'$args' said nothing on stderr: $(cat "$work/preview.out")"
        window_named Halvane 1 >/dev/null && fail "'$args' showed a window titled Halvane (a box?)"
        echo "'$args': $(tr -d '\r' <"$work/preview.out" | grep 'Initialization failed')"
    done
    true
    ;;
saver_init_box)
    # The saver's own full screen keeps the box: a person at the screen
    # answers it. No display to cover makes the window creation fail.
    printf '%s\n' '\\.\DISPLAY1 -' >"$work/no-displays"
    export HALVANE_DISPLAY_FIXTURE=$work/no-displays
    start saver /s
    unset HALVANE_DISPLAY_FIXTURE
    box=$(window_named Halvane $((10 * slow))) || fail "no message box"
    screenshot
    cp "$work/shot.png" "/tmp/halvane-e2e-message-box.png"
    alive_after "$started" 0.5 || fail "the program ended before the box was answered"
    xdotool key --window "$box" Return 2>/dev/null || xdotool key Return
    finishes "$started" $((5 * slow)) || fail "Enter did not answer the box"
    ;;
bad_hack_host)
    # The daemon's window handed over as something that is not a window, or
    # a window that is not there: one line on stderr naming where it came
    # from, and the end, within seconds. XSCREENSAVER_WINDOW and -window-id
    # are read alike.
    long=$(head -c 100000 /dev/zero | tr '\0' 1)
    zeros=$(head -c 1000 /dev/zero | tr '\0' 0)
    cases=("XSCREENSAVER_WINDOW=garbage|-root|XSCREENSAVER_WINDOW: \"garbage\" is not a window number"
        "XSCREENSAVER_WINDOW=0|-root|XSCREENSAVER_WINDOW: 0 is out of range"
        "XSCREENSAVER_WINDOW=0x1fffffff|-root|XSCREENSAVER_WINDOW: there is no window 0x1fffffff"
        "XSCREENSAVER_WINDOW=0x7fffffff||XSCREENSAVER_WINDOW: there is no window 0x7fffffff"
        "|-window-id garbage|-window-id: \"garbage\" is not a window number"
        "|-window-id 12345678|-window-id: there is no window 12345678"
        "|-window-id $long|-window-id: 1111111111.*\\.\\.\\. is out of range"
        "|-window-id ${zeros}12345678|-window-id: there is no window 12345678\$"
        "|-window-id|-window-id: no window number given")
    for entry in "${cases[@]}"; do
        IFS='|' read -r variable args expected <<<"$entry"
        # shellcheck disable=SC2086 # the switch and its number are two words
        if [ -n "$variable" ]; then
            env "$variable" "$program" $args >"$work/hack.out" 2>&1 &
        else
            "$program" $args >"$work/hack.out" 2>&1 &
        fi
        pids+=($!)
        finishes $! 5 || fail "'$variable $args' did not end by itself within 5 s"
        output_has "$work/hack.out" "Initialization failed\.\.\.: $expected" ||
            fail "'${variable:0:40} ${args:0:40}': expected \"$expected\" on stderr, saw: $(head -c 300 "$work/hack.out")"
        [ "$(wc -l <"$work/hack.out")" -eq 1 ] || fail "more than one line: $(head -c 300 "$work/hack.out")"
        window_named Halvane 1 >/dev/null && fail "'$variable $args' showed a window titled Halvane"
    done
    true
    ;;
simultaneous_starts)
    # Full-screen starts at the same instant: one saver window, the others
    # hand over to it and end.
    setting ExitOnMouse 0
    xdotool mousemove 700 500
    for ((trial = 1; trial <= 20; trial++)); do
        trial_pids=()
        for n in 1 2 3; do
            start "start$n" /s
            trial_pids+=("$started")
        done
        window_named Halvane $((10 * slow)) >/dev/null || fail "trial $trial: no saver window"
        for ((i = 0; i < 150 * slow; i++)); do
            alive=0
            for pid in "${trial_pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=$((alive + 1)); done
            [ "$alive" -le 1 ] && break
            sleep 0.1
        done
        [ "$alive" -eq 1 ] || fail "trial $trial: $alive of the 3 starts still run"
        windows=$(xdotool search --name '^Halvane$' 2>/dev/null | wc -l)
        [ "$windows" -eq 1 ] || fail "trial $trial: $windows saver windows"
        for pid in "${trial_pids[@]}"; do
            if kill -0 "$pid" 2>/dev/null; then saver_pid=$pid; else
                wait "$pid" || fail "trial $trial: a start that handed over ended with $?, after saying: $(tail -n +1 "$work"/start[123].out | head -c 2000)"
            fi
        done
        frames_pass 1 || fail "trial $trial: the saver that stayed draws no frames"
        xdotool key q
        finishes "$saver_pid" $((5 * slow)) || fail "trial $trial: a key did not end the saver"
    done
    echo "20 of 20 trials: one saver window"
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
    export HALVANE_SEED=5 HALVANE_REPORT=$work/report
    start scene /s
    unset HALVANE_SEED HALVANE_REPORT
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
    # Ended by the window's own key message, no key reached the program any
    # other way: the watchdog reads keys only while a frame is stuck, and the
    # one key, had it come in such a frame, would have ended it there.
    ended=$(report_value ended)
    case "$ended" in
    saver) [ "$(report_value key_events)" = 0 ] ||
        fail "key events reached the run outside its window: $(report_value key_events)" ;;
    stuck_key) echo "the key came while a frame was stuck (a slow machine): ended by the watchdog" ;;
    *) fail "the report says the run ended by '$ended', not by the key" ;;
    esac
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
    export HALVANE_HOLD_PRESENT=20 HALVANE_REPORT=$work/report
    start scene /s
    unset HALVANE_HOLD_PRESENT HALVANE_REPORT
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
    # The watchdog wrote the report before it ended the run.
    [ "$(report_value ended)" = "$case_name" ] ||
        fail "the report says the run ended by '$(report_value ended)', not $case_name"
    if [ "$case_name" = stuck_key ]; then
        [ "$(report_value key_events)" -gt 0 ] || fail "no key events in the report of the stuck run"
    fi
    echo "report: ended $(report_value ended), key_events $(report_value key_events)"
    ;;
stuck_loading)
    # A step of the scene's build stuck behind the loading screen, before the
    # loop runs: a key ends it as it ends a stuck frame. Under Wine, as for a
    # stuck frame, with Wine's usual window management (see stuck_key).
    setting ExitOnMouse 0
    [ -n "$runner" ] && managed_for_this_case
    xdotool mousemove 700 500
    export HALVANE_HOLD_PRESENT=L3 HALVANE_REPORT=$work/report
    start scene /s
    unset HALVANE_HOLD_PRESENT HALVANE_REPORT
    eventually $((30 * slow)) output_has "$work/scene.out" 'holding the Present of loading step 3' ||
        fail "the held loading step did not come"
    held=$(date +%s)
    while kill -0 "$started" 2>/dev/null && [ $(($(date +%s) - held)) -lt 14 ]; do
        xdotool key x
        sleep 0.2
    done
    finishes "$started" 1 || fail "a key did not end the run while its loading step was stuck"
    echo "ended $(($(date +%s) - held)) s into the 20 s hold"
    [ "$(report_value ended)" = stuck_key ] ||
        fail "the report says the run ended by '$(report_value ended)', not stuck_key"
    [ "$(report_value frames)" = 0 ] || fail "scene frames were drawn: $(report_value frames)"
    ;;
hosted_keys)
    # A stand-in for a screensaver daemon takes the keyboard over its window
    # and hosts the program in it. Keys typed to it, while frames come and
    # while one is held, reach the program by no way: 0 key events in its
    # report, and the run goes on until its last frame.
    if [ -n "$runner" ]; then
        hosts=(preview) # the Windows build is hosted only as a preview
    else
        hosts=(variable window_id)
    fi
    for how in "${hosts[@]}"; do
        # The preview ends when its host does: this one goes by itself.
        keep=$((180000 * slow))
        [ "$how" = preview ] && keep=$((8000 * slow))
        start_program daemon "$host" daemon 480 300 "$keep"
        daemon_pid=$started
        for ((i = 0; i < 100 * slow; i++)); do
            daemon_handle=$(head -n 1 "$work/daemon.out" 2>/dev/null | tr -d '\r')
            [[ "$daemon_handle" =~ ^[0-9]+$ ]] && break
            sleep 0.1
        done
        [[ "$daemon_handle" =~ ^[0-9]+$ ]] || fail "the stand-in daemon did not start"
        xdotool mousemove 300 250 # over the daemon's window, where Wine sends keys
        rm -f "$work/report"
        export HALVANE_REPORT=$work/report HALVANE_HOLD_PRESENT=60 HALVANE_FRAMES=60
        case $how in
        variable) XSCREENSAVER_WINDOW=$daemon_handle start scene -root ;;
        window_id) start scene -window-id "$daemon_handle" ;;
        preview) start scene /p "$daemon_handle" ;;
        esac
        unset HALVANE_REPORT HALVANE_HOLD_PRESENT HALVANE_FRAMES
        eventually $((10 * slow)) output_has "$work/daemon.out" '^child$' ||
            fail "$how: the program made no window in the daemon's"
        if [ "$how" = preview ]; then
            # No frames in a preview: keys for a while, then the host goes.
            for ((i = 0; i < 15; i++)); do xdotool key x; sleep 0.2; done
        else
            # Keys while the frames come, until the held one.
            for ((i = 0; i < 300 * slow; i++)); do
                output_has "$work/scene.out" 'holding the Present of frame 60' && break
                kill -0 "$started" 2>/dev/null || fail "$how: the run ended before its held frame"
                xdotool key x
                sleep 0.1
            done
            output_has "$work/scene.out" 'holding the Present of frame 60' ||
                fail "$how: the held frame did not come"
            # And while it is held, well past the watchdog's second.
            held=$(date +%s)
            while [ $(($(date +%s) - held)) -lt 3 ]; do
                xdotool key x
                sleep 0.2
            done
        fi
        kill -0 "$started" 2>/dev/null || fail "$how: a key ended the hosted run"
        output_has "$work/daemon.out" '^key$' || fail "$how: the daemon got none of the keys"
        finishes "$started" $((40 * slow)) || fail "$how: the run did not end"
        eventually 5 test -s "$work/report" || fail "$how: no report"
        [ "$(report_value key_events)" = 0 ] ||
            fail "$how: $(report_value key_events) key events reached the hosted run"
        expected=frames
        [ "$how" = preview ] && expected=window
        [ "$(report_value ended)" = "$expected" ] ||
            fail "$how: the report says the run ended by '$(report_value ended)', not $expected"
        echo "$how: $(grep -c '^key' "$work/daemon.out") keys to the daemon, key_events 0, ended $expected"
        kill "$daemon_pid" 2>/dev/null
        wait "$daemon_pid" 2>/dev/null
    done
    ;;
bad_switch_values)
    # Every switch refuses a value it does not take by name, and the run goes
    # on as if it were not given (here: ends after its 3 frames).
    switches=(HALVANE_SEED=5x HALVANE_WINDOW=640 HALVANE_CAPTURE=L9 HALVANE_UNPACED=yes
        HALVANE_HOLD_PRESENT=99999999999)
    if [ -z "$runner" ]; then
        switches+=(HALVANE_D3D9_GL=garbage HALVANE_D3D9_SCREEN_SAMPLES=-3 HALVANE_D3D9_WELD=2
            HALVANE_D3D9_PRESENT_THREAD=no HALVANE_D3D9_DEVICE_STATE=broken
            HALVANE_D3D9_TEXTURE_COPIES=some HALVANE_D3D9_TEXTURE_THREADS=0
            HALVANE_D3DX_THREADS=1e9 HALVANE_TICK_OFFSET=-1)
    fi
    export HALVANE_FRAMES=3 HALVANE_REPORT=$work/report
    env "${switches[@]}" ${runner:+"$runner"} "$program" /s >"$work/scene.out" 2>&1 &
    started=$!
    pids+=("$started")
    unset HALVANE_FRAMES HALVANE_REPORT
    finishes "$started" $((60 * slow)) || fail "the run did not end after its frames"
    for entry in "${switches[@]}"; do
        name=${entry%%=*}
        output_has "$work/scene.out" "^halvane: $name: .*; ignored" ||
            fail "$entry was not refused by name: $(cat "$work/scene.out")"
    done
    [ "$(report_value frames)" = 3 ] || fail "the run drew $(report_value frames) frames, not 3"
    grep '; ignored' "$work/scene.out" | tr -d '\r'
    if [ -z "$runner" ]; then
        HALVANE_REGISTRY_FAULT=garbage "$host" set ExitOnMouse 0 >"$work/set.out" 2>&1
        output_has "$work/set.out" '^halvane: HALVANE_REGISTRY_FAULT: "garbage" is not one of' ||
            fail "HALVANE_REGISTRY_FAULT=garbage was not refused: $(cat "$work/set.out")"
    fi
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
hosted_resize)
    # The real program in a host's window that is laid out after it is handed
    # over and changes size while the saver runs (a preferences dialog's
    # preview widget starts at 1 x 1): the back buffer follows every size,
    # tiny ones too, and the frames after the last change are drawn as in a
    # window of that size from the start, with the planet round.
    export HALVANE_SEED=7 HALVANE_FRAMES=100
    pictures() { # NAME: the pictures and report of one run, in $work/NAME
        mkdir -p "$work/$1"
        export HALVANE_CAPTURE=$2 HALVANE_CAPTURE_DIR=$work/$1 HALVANE_REPORT=$work/$1/report.txt
    }
    captured() { [ -s "$work/$1/frame-$2.png" ]; }
    size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }

    host_window 1 1 $((120000 * slow)) "$work/size"
    pictures resized 10,20,30,40,100
    XSCREENSAVER_WINDOW=$host_handle "$program" -root >"$work/resized.out" 2>&1 &
    resized_pid=$!
    pids+=("$resized_pid")
    size=1
    for wanted in "200 150" "1 1" "640 360" "480 300"; do
        eventually $((30 * slow)) captured resized $((size * 10)) ||
            fail "no frame $((size * 10)) from the hosted run"
        echo "$wanted" >"$work/size"
        eventually $((10 * slow)) output_has "$work/host.out" "^size $wanted\$" ||
            fail "the host did not take the size $wanted"
        size=$((size + 1))
    done
    finishes "$resized_pid" $((60 * slow)) || fail "the hosted run did not end after frame 100"
    # The report's back-buffer sizes: the host's 1 x 1, then each size given.
    sizes=$(awk '/^back_buffer / { printf "%s%sx%s", sep, $3, $4; sep = " " }' "$work/resized/report.txt")
    [ "$sizes" = "1x1 200x150 1x1 640x360 480x300" ] ||
        fail "the back buffer took the sizes '$sizes', not '1x1 200x150 1x1 640x360 480x300'"
    [ "$(size_of "$work/resized/frame-100.png")" = 480x300 ] ||
        fail "frame 100 is $(size_of "$work/resized/frame-100.png"), not the window's 480x300"

    # The same frame from a run in a 480 x 300 host from the start: the same picture.
    kill "$host_pid" 2>/dev/null
    host_window 480 300 $((120000 * slow))
    pictures fixed 100
    XSCREENSAVER_WINDOW=$host_handle "$program" -root >"$work/fixed.out" 2>&1 &
    fixed_pid=$!
    pids+=("$fixed_pid")
    finishes "$fixed_pid" $((60 * slow)) || fail "the run in a 480x300 host did not end after frame 100"
    differing=$(compare -metric AE "$work/fixed/frame-100.png" "$work/resized/frame-100.png" null: 2>&1)
    [ "$differing" = 0 ] ||
        fail "frame 100 after the size changes differs from a 480x300 run's in $differing pixels"

    # Round: the 480 x 300 frame is the middle of a 16:9 frame of the same
    # height (534 x 300: the same vertical view, 27 columns more each side),
    # not that frame squeezed to 480 columns. The sky alone differs, as it
    # is drawn to the monitor setting's shape whatever the window's.
    pictures wide 100
    HALVANE_WINDOW=534x300 run "$program" /s >"$work/wide.out" 2>&1 || fail "the 534x300 run failed"
    unset HALVANE_CAPTURE HALVANE_CAPTURE_DIR HALVANE_REPORT HALVANE_SEED HALVANE_FRAMES
    convert "$work/wide/frame-100.png" -crop 480x300+27+0 +repage "$work/middle.png"
    convert "$work/wide/frame-100.png" -resize '480x300!' "$work/squeezed.png"
    apart() { compare -metric AE -fuzz 3% "$1" "$work/fixed/frame-100.png" null: 2>&1; }
    middle=$(apart "$work/middle.png") squeezed=$(apart "$work/squeezed.png")
    echo "pixels apart from the 480x300 frame: the 16:9 frame's middle $middle, squeezed $squeezed"
    [ "$middle" -lt 14400 ] && [ "$squeezed" -gt $((3 * middle)) ] ||
        fail "the 480x300 frame is not the middle of a 16:9 one: $middle pixels apart (at most 14400 expected), squeezed $squeezed (more than 3 times that expected)"
    cp "$work/fixed/frame-100.png" /tmp/halvane-e2e-hosted-480x300.png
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
    # Without a display a full-screen run's box goes to standard error with
    # its default answer; a preview says why on standard error itself.
    DISPLAY= run "$program" /s >"$work/nodisplay.out" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "/s ended with $status"
    grep -q "Halvane: Initialization failed..." "$work/nodisplay.out" ||
        fail "/s: no box text on stderr: $(cat "$work/nodisplay.out")"
    DISPLAY= run "$program" /p 1234 >"$work/nodisplay.out" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "/p ended with $status"
    grep -q "halvane: Initialization failed...: there is no window 1234" "$work/nodisplay.out" ||
        fail "/p: no message on stderr: $(cat "$work/nodisplay.out")"
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "ok [$case_name]"
