# Sourced by the test and run scripts: starts a virtual X display on a free
# display number and a fresh Wine prefix, and stops both when the shell exits.
halvane_start_xvfb() {
    local n
    for n in $(seq $((90 + $$ % 400)) 999); do
        if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then break; fi
    done
    # -noreset: by default the server resets when its last client leaves, and a
    # client that connects in that moment (the next test's program) is dropped.
    Xvfb :$n -screen 0 1920x1080x24 +extension GLX +extension RANDR -nolisten tcp -noreset >/dev/null 2>&1 &
    HALVANE_XVFB_PID=$!
    export DISPLAY=:$n
    for _ in $(seq 1 100); do
        [ -e /tmp/.X11-unix/X$n ] && break
        sleep 0.05
    done
}

halvane_start_wine() {
    HALVANE_WINE_DIR=$(mktemp -d)
    export WINEPREFIX=$HALVANE_WINE_DIR/prefix
    export WINEDEBUG=-all
    # No Mono or Gecko prompts, and no crash debugger: a crashing test program
    # must end (and fail) instead of waiting for a debugger that never comes.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
    timeout 120 wineboot -i >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
    # Run one program before the tests, with its output going nowhere: the
    # first start after the prefix is made leaves Wine's background processes
    # holding the starter's output open, which would keep the first test
    # "running" until it times out.
    timeout 60 wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}

# Settings as on a machine that never ran Halvane. Every Wine program of a
# session shares the prefix's registry, so a case that saved settings (say
# antialiasing on, which leaves the back buffer unreadable) would otherwise
# decide how the next one runs; on Linux a case points HALVANE_REGISTRY_FILE at
# a file of its own instead.
halvane_wine_fresh_settings() {
    timeout 60 wine reg delete 'HKCU\Software\Tellwright\Halvane' /f >/dev/null 2>&1 || true
}

halvane_stop_session() {
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
    [ -n "${HALVANE_XVFB_PID:-}" ] && kill "$HALVANE_XVFB_PID" 2>/dev/null || true
    [ -n "${HALVANE_WINE_DIR:-}" ] && rm -rf "$HALVANE_WINE_DIR" || true
}
