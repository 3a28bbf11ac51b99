# The screensaver file's cases of dialog_e2e.sh (sourced by it for every case
# it does not know itself).

# A directory that GetSystemDirectoryA reports, holding the stand-in main
# program; on Linux it has blanks in its name, and a decoy program is named
# after its first word, which an unquoted command line would start instead.
install_fake_main() {
    export HALVANE_FAKE_MAIN_MS=${1:-2000}
    if [ -n "$runner" ]; then
        local system32=$WINEPREFIX/drive_c/windows/system32
        cp "$FAKE_MAIN" "$system32/Halvane.exe"
        fake_installed=$system32/Halvane.exe
        export HALVANE_FAKE_MAIN_LOG=$(winepath -w "$work/main.log" 2>/dev/null)
    else
        local system="$work/system dir"
        mkdir -p "$system"
        cp "$FAKE_MAIN" "$system/halvane"
        printf '#!/bin/sh\necho decoy >> "%s/main.log"\n' "$work" >"$work/system"
        chmod +x "$work/system"
        export HALVANE_SYSTEM_DIRECTORY=$system
        export HALVANE_FAKE_MAIN_LOG=$work/main.log
    fi
}

remove_fake_main() {
    [ -n "${fake_installed:-}" ] && rm -f "$fake_installed"
    true
}

main_log() { tr -d '\r' <"$work/main.log" 2>/dev/null; }

case $case_name in
stub_launch)
    stay=$((3000 * slow))
    install_fake_main $stay
    begin=$(date +%s%N)
    start_program stub "$stub" /s
    stub_pid=$started
    eventually $((10 * slow)) output_has "$work/main.log" '^start' || fail "no main program started"
    kill -0 "$stub_pid" 2>/dev/null || fail "the screensaver file did not wait for the main program"
    finishes "$stub_pid" $((15 * slow)) || fail "the screensaver file did not end after the main program"
    elapsed=$((($(date +%s%N) - begin) / 1000000))
    remove_fake_main
    main_log
    [ "$(main_log | grep -c '^start')" -eq 1 ] || fail "not exactly one main program: $(main_log)"
    main_log | grep -q '^start .*Halvane.exe" /s$' ||
        fail "the main program's command line is not the quoted path and /s: $(main_log)"
    main_log | grep -q '^end' || fail "the screensaver file ended before the main program"
    main_log | grep -q decoy && fail "the directory's first word was started"
    [ "$elapsed" -ge "$stay" ] || fail "ended after $elapsed ms, before the main program's $stay"
    echo "ended after $elapsed ms"
    ;;
stub_launch_missing)
    install_fake_main 0
    remove_fake_main
    [ -z "$runner" ] && rm -f "$HALVANE_SYSTEM_DIRECTORY/halvane"
    start_program stub "$stub" /s
    finishes "$started" $((5 * slow)) || fail "without a main program the screensaver file did not end"
    [ -s "$work/main.log" ] && fail "something was started: $(main_log)"
    # Any window of the programs: the saver, a message box, the dialog (not the
    # helpers' windows, which other cases leave behind for a moment).
    window_named "Halvane( Error| v1\.0.*)?" 1 >/dev/null && fail "a window or message box appeared"
    true
    ;;
stub_saver_showing)
    install_fake_main 500
    setting ExitOnMouse 0
    HALVANE_PROBE_FRAMES=$work/frames start_program probe "$SAVER_PROBE" /s
    probe_pid=$started
    window_named Halvane $((10 * slow)) >/dev/null || fail "no saver window"
    # Running once its loop draws (the probe counts its frames in the file).
    eventually $((10 * slow)) grep -q '[1-9]' "$work/frames" 2>/dev/null || fail "the saver drew no frame"
    start_program stub "$stub" /s
    finishes "$started" $((5 * slow)) || fail "the screensaver file did not hand over to the saver window"
    remove_fake_main
    [ -s "$work/main.log" ] && fail "a second main program was started: $(main_log)"
    alive_after "$probe_pid" 0.3 || fail "the running saver ended"
    xdotool key q
    finishes "$probe_pid" $((5 * slow)) || fail "a key did not end the saver"
    ;;
stub_preview)
    host_window 400 300 6000
    start_program preview "$stub" /p "$host_handle"
    window_named "Halvane Preview" 10 >/dev/null || fail "no preview window"
    picture_matches 100 100 400 300 # against bitmap 246, the screensaver file's picture
    keep_shot stub-preview
    finishes "$started" 15 || fail "the preview outlived its host window"
    ;;
stub_test_title)
    # "/t" of the screensaver file hands over to "Halvane v1.0 configuration"
    # only; the settings dialog's title is the main program's mark.
    for title in "Halvane v1.0 configuration" "Halvane v1.0"; do
        start_program standin "$E2E_HOST" titled "$title" $((6000 * slow))
        standin_pid=$started
        eventually $((10 * slow)) output_has "$work/standin.out" '^[0-9]' || fail "no stand-in window"
        start_program stub "$stub" /t
        finishes "$started" $((5 * slow)) || fail "/t did not end beside \"$title\""
        if [ -z "$runner" ]; then
            if [ "$title" = "Halvane v1.0" ]; then
                # Nothing to wait for: what would come, would have come by now.
                sleep 0.5
                grep -q activated "$work/standin.out" && fail "/t of the screensaver file activated \"$title\""
            else
                eventually 10 output_has "$work/standin.out" activated || fail "/t did not activate \"$title\""
            fi
        fi
        kill "$standin_pid" 2>/dev/null
        wait "$standin_pid" 2>/dev/null
    done
    ;;
stub_shared_setting)
    read_geometry
    setting ExitOnMouse 0
    setting UseFSAA 0
    open_dialog "$stub"
    keys Tab Tab Tab space Return
    finishes "$dialog_pid" $((5 * slow)) || fail "the screensaver file's dialog did not close"
    expect_settings 1 0
    # The main program's dialog shows what the other one saved, and its OK
    # keeps it: had it not read the setting, OK would store 0.
    open_dialog "$main"
    eventually 10 ticked 1036 || fail "the main program's dialog does not show the saved setting"
    keys Return
    finishes "$dialog_pid" $((5 * slow)) || fail "the main program's dialog did not close"
    expect_settings 1 0
    ;;
stub_directx_prompt)
    # No Direct3D layer beside the screensaver file (nor installed): "/c"
    # asks about DirectX and ends without a dialog.
    mkdir "$work/alone"
    cp "$stub" "$work/alone/halvane-scr"
    start_program prompt "$work/alone/halvane-scr" /c
    box=$(window_named "Halvane Error" 10) ||
        fail "no DirectX prompt; windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
    xdotool key n
    finishes "$started" 5 || fail "No did not end the screensaver file"
    window_named "Halvane v1.0" 1 >/dev/null && fail "a dialog opened without Direct3D"
    true
    ;;
*)
    fail "unknown case"
    ;;
esac
