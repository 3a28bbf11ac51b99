# Sourced by the test and run scripts: a virtual X display on a free display
# number, a fresh Wine prefix, and the end of both.
#
#   halvane_start_xvfb        Xvfb on a display of its own; exports DISPLAY
#   halvane_start_wine        a fresh prefix; exports WINEPREFIX and the
#                             Wine settings of the tests
#   halvane_make_wine_prefix  makes the prefix WINEPREFIX names
#   halvane_wine_fresh_settings  Halvane's settings as on a new machine
#   halvane_stop_session      ends the display and the prefix's processes and
#                             removes the prefix, where this shell started
#                             them (halvane_on_exit of tools/script-ends.sh
#                             calls it at the end)
halvane_start_xvfb() {
    local number_file number
    number_file=$(mktemp)
    # Xvfb takes a free display number itself and writes it once it accepts
    # clients (-displayfd): two sessions that start at the same moment (other
    # checkouts' tests on the same machine) cannot end up on one display, as
    # they could when each picked a number whose socket was not there yet.
    # -noreset: by default the server resets when its last client leaves, and a
    # client that connects in that moment (the next test's program) is dropped.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 +extension GLX +extension RANDR -nolisten tcp -noreset \
        3>"$number_file" >/dev/null 2>&1 &
    HALVANE_XVFB_PID=$!
    for _ in $(seq 1 200); do
        number=$(tr -dc '0-9' <"$number_file")
        [ -n "$number" ] && break
        kill -0 "$HALVANE_XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$number_file"
    if [ -z "$number" ]; then
        echo "xvfb-session: Xvfb did not start (it named no display within 10 s)" >&2
        return 1
    fi
    export DISPLAY=:$number
}

halvane_start_wine() {
    HALVANE_WINE_DIR=$(mktemp -d)
    export WINEPREFIX=$HALVANE_WINE_DIR/prefix
    export WINEDEBUG=-all
    # No Mono or Gecko prompts, and no crash debugger: a crashing test program
    # must end (and fail) instead of waiting for a debugger that never comes.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
    halvane_make_wine_prefix
}

# Makes the Wine prefix WINEPREFIX names, ready for the programs.
halvane_make_wine_prefix() {
    timeout 120 wineboot -i >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
    # No window manager runs on these displays, and Wine 8 waits two seconds
    # for one each time it hides a window it leaves to the manager (a caption,
    # a dialog, a full-screen popup), says "wait_for_withdrawn_state ... wait
    # timed out" and goes on: tens of seconds a test. Unmanaged, Wine places
    # and frames its windows itself, as it would with no manager anyway.
    # This is also the one program run before the tests with its output going
    # nowhere: the first start after the prefix is made leaves Wine's
    # background processes holding the starter's output open, which would keep
    # the first test "running" until it times out.
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
        </dev/null >/dev/null 2>&1 || true
}

# Settings as on a machine that never ran Halvane. Every Wine program of a
# session shares the prefix's registry, so a case that saved settings (say
# antialiasing on, which leaves the back buffer unreadable) would otherwise
# decide how the next one runs; on Linux a case points HALVANE_REGISTRY_FILE at
# a file of its own instead.
halvane_wine_fresh_settings() {
    timeout 60 wine reg delete 'HKCU\Software\Tellwright\Halvane' /f >/dev/null 2>&1 || true
}

# Only what this shell started itself: a display and prefix it was handed
# (DISPLAY and WINEPREFIX set by the caller) stay.
halvane_stop_session() {
    if [ -n "${HALVANE_WINE_DIR:-}" ]; then
        WINEPREFIX=$HALVANE_WINE_DIR/prefix wineserver -k >/dev/null 2>&1 || true
        rm -rf "$HALVANE_WINE_DIR"
    fi
    [ -n "${HALVANE_XVFB_PID:-}" ] && kill "$HALVANE_XVFB_PID" 2>/dev/null || true
    HALVANE_WINE_DIR="" HALVANE_XVFB_PID=""
}

# Run rather than sourced: its usage, or what it is for.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    source "$(dirname "$0")/command-line.sh"
    case "${1:-}" in --help | -h) halvane_usage; exit 0 ;; esac
    halvane_bad_use "is sourced by other scripts, not run"
fi
