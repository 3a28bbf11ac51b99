#!/usr/bin/env bash
# The Debian package on this system: installs it with dpkg, checks what it
# put where, runs the installed hack inside a window handed over through
# XSCREENSAVER_WINDOW (as the X screensaver daemon does) and checks that it
# drew the scene there, then removes the package and checks nothing is left.
#
#   deb_hack.sh PACKAGE.deb HOST
#
# HOST is the e2e helper that makes a plain X window and prints its id.
# Needs root (CI is); elsewhere the case is skipped (exit 77).
set -euo pipefail
deb=$1 host=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/script-ends.sh"
halvane_name_failures
work=$(mktemp -d)
pids=()
installed_here=

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    [ -n "$installed_here" ] && dpkg -r halvane >/dev/null 2>&1 || true
    rm -rf "$work"
}
halvane_on_exit cleanup

# What the programs started so far wrote.
halvane_failure_notes() {
    for f in "$work"/*.out; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
    return 0
}
fail() {
    echo "FAIL: $*" >&2
    halvane_failure_notes
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi
[ -f "$deb" ] || fail "no package at $deb"
if dpkg-query -W -f='${Status}' halvane 2>/dev/null | grep "install ok installed" >/dev/null; then
    echo "SKIP: halvane is installed on this system already; not touching it"
    exit 77
fi

# Install: dpkg refuses when a dependency the package declares is missing.
dpkg -i "$deb" >"$work/dpkg.out" 2>&1 || fail "dpkg -i failed"
installed_here=1
dpkg -L halvane >"$work/files" || fail "dpkg -L does not list the installed package"
# The installed file whose path ends so (nothing when there is none).
path_of() { grep -E "$1\$" "$work/files" | head -n 1 || true; }
for wanted in /bin/halvane /bin/halvane-scr /halvane/libhalvane-d3d9.so \
    /applications/halvane.desktop /man1/halvane.1 /xscreensaver/config/halvane.xml \
    /libexec/xscreensaver/halvane /apps/halvane.png; do
    file=$(path_of "$wanted")
    [ -n "$file" ] && [ -e "$file" ] || fail "the package installed no $wanted"
done
program=$(path_of /bin/halvane)
hack=$(path_of /libexec/xscreensaver/halvane)
[ -x "$program" ] && [ -x "$hack" ] || fail "the programs are not executable"
grep -q '<command arg="-root"/>' "$(path_of /xscreensaver/config/halvane.xml)" ||
    fail "the hack description does not run the program with -root"
grep -q "^Exec=halvane " "$(path_of /applications/halvane.desktop)" ||
    fail "the desktop entry does not start halvane"
"$program" --help | grep -- "-window-id" >/dev/null || fail "the installed program does not answer --help"

source "$here/../../tools/xvfb-session.sh"
if [ -z "${DISPLAY:-}" ]; then
    own_session=1
    halvane_start_xvfb
fi

# A home of its own: the user's settings file, and the runtime directory the
# hack front writes its private copy into.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
unset HALVANE_REGISTRY_FILE
mkdir -p "$XDG_CONFIG_HOME/halvane" "$XDG_RUNTIME_DIR"
chmod 0700 "$HOME" "$XDG_RUNTIME_DIR"
printf '[Software\\Tellwright\\Halvane\\Settings]\nExitOnMouse = "0"\nUseFSAA = "0"\nMonitorType = "2"\n' \
    >"$XDG_CONFIG_HOME/halvane/registry"
cp "$XDG_CONFIG_HOME/halvane/registry" "$work/registry.before"

# The daemon's window: 480 x 360 at (100, 100).
"$host" host 480 360 60000 >"$work/host.out" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 1 100); do
    window=$(head -n 1 "$work/host.out" 2>/dev/null | tr -d '\r' || true)
    [[ "$window" =~ ^[0-9]+$ ]] && break
    sleep 0.1
done
[[ "$window" =~ ^[0-9]+$ ]] || fail "the host window did not appear"

# The command line the daemon builds from the description with both boxes ticked.
XSCREENSAVER_WINDOW=$window "$hack" -root --exit-on-mouse --fsaa >"$work/hack.out" 2>&1 &
hack_pid=$!
pids+=("$hack_pid")

# The loading screen draws only its logo and bar in the middle; the scene
# fills the window (sky, lit planet, atmosphere). Wait until something shows
# outside the middle, for at most 40 s.
scene_shows() {
    lit=$(convert "$work/shot.png" -fill black -draw "rectangle 130,50 350,310" \
        -format '%[fx:mean]' info:)
    awk -v l="$lit" 'BEGIN { exit !(l > 0.008) }'
}
for _ in $(seq 1 40); do
    sleep 1
    kill -0 "$hack_pid" 2>/dev/null || fail "the hack ended by itself"
    xwd -root -silent | convert xwd:- -crop 480x360+100+100 +repage "$work/shot.png"
    scene_shows && break
done
cp "$work/shot.png" /tmp/halvane-deb-hack.png
scene_shows || fail "no scene in the host window (mean $lit outside the middle; screenshot in /tmp/halvane-deb-hack.png)"
echo "the hack drew the scene into the host window (mean $lit outside the middle)"
xwininfo -id "$window" -children | grep '"Halvane"' >/dev/null || fail "the saver window is not inside the host window"

# Both boxes reached the program's settings for this run only.
run_registry=$XDG_RUNTIME_DIR/halvane/hack.registry
[ -f "$run_registry" ] || fail "the hack front wrote no settings for the run"
[ "$(stat -c %a "$run_registry")" = 600 ] || fail "the run's settings file is readable by others"
for setting in 'ExitOnMouse = "1"' 'UseFSAA = "1"' 'MonitorType = "2"'; do
    grep -qF "$setting" "$run_registry" || fail "the run's settings lack $setting"
done
cmp -s "$work/registry.before" "$XDG_CONFIG_HOME/halvane/registry" ||
    fail "the hack changed the user's own settings"

# The daemon ends a hack with SIGTERM.
kill -TERM "$hack_pid"
for _ in $(seq 1 50); do kill -0 "$hack_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$hack_pid" 2>/dev/null && fail "the hack outlived SIGTERM"

# Through the daemon itself, where it is installed. It refuses to run as
# root, so it runs as nobody, with the package's hack directory first on its
# path (the daemon's own hack directory when the prefix is /usr).
daemon_run() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i HOME="$daemon_home" DISPLAY="$DISPLAY" PATH="$(dirname "$hack"):/usr/bin:/bin" "$@"
}
if command -v xscreensaver >/dev/null && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    chmod 0755 "$work"
    daemon_home=$work/daemon
    mkdir -p "$daemon_home"
    printf 'timeout: 0:30:00\nlock: False\nsplash: False\nfade: False\nunfade: False\nmode: one\nselected: 0\nprograms: halvane -root --fsaa \\n\n' \
        >"$daemon_home/.xscreensaver"
    chown -R nobody:nogroup "$daemon_home"
    daemon_run xscreensaver -no-splash -verbose >"$work/daemon.out" 2>&1 &
    pids+=($!)
    sleep 2
    daemon_run xscreensaver-command -activate >/dev/null 2>&1 || fail "the daemon did not take the activate command"
    daemon_window=""
    for _ in $(seq 1 40); do
        sleep 1
        daemon_window=$(sed -n 's/.*forked "halvane.*" in pid [0-9]* on window \(0x[0-9a-f]*\).*/\1/p' \
            "$work/daemon.out" | tail -n 1)
        [ -n "$daemon_window" ] && xwininfo -id "$daemon_window" -children 2>/dev/null | grep '"Halvane"' >/dev/null && break
    done
    [ -n "$daemon_window" ] || fail "the daemon did not start the hack"
    xwininfo -id "$daemon_window" -children | grep '"Halvane"' >/dev/null ||
        fail "the hack made no saver window in the daemon's window $daemon_window"
    for _ in $(seq 1 40); do
        xwd -root -silent | convert xwd:- "$work/daemon.png"
        lit=$(convert "$work/daemon.png" -fill black -draw "rectangle 600,200 1320,900" \
            -format '%[fx:mean]' info:)
        awk -v l="$lit" 'BEGIN { exit !(l > 0.008) }' && break
        sleep 1
    done
    cp "$work/daemon.png" /tmp/halvane-deb-daemon.png
    awk -v l="$lit" 'BEGIN { exit !(l > 0.008) }' ||
        fail "no scene on the daemon's screen (screenshot in /tmp/halvane-deb-daemon.png)"
    # Ticked box on, unticked box off.
    grep -qF 'UseFSAA = "1"' "$daemon_home/.cache/halvane/hack.registry" ||
        fail "the daemon's --fsaa did not reach the run's settings"
    grep -qF 'ExitOnMouse = "0"' "$daemon_home/.cache/halvane/hack.registry" ||
        fail "exit on mouse move is on without its option"
    daemon_run xscreensaver-command -deactivate >/dev/null 2>&1 || true
    for _ in $(seq 1 100); do pgrep -u nobody -x halvane >/dev/null || break; sleep 0.1; done
    pgrep -u nobody -x halvane >/dev/null && fail "the hack outlived the daemon's deactivation"
    daemon_run xscreensaver-command -exit >/dev/null 2>&1 || true
    echo "the daemon ran the hack in its window $daemon_window and ended it"
else
    echo "no X screensaver daemon here: its own run is left out"
fi

# Removal takes every file with it.
dpkg -r halvane >"$work/dpkg-remove.out" 2>&1 || fail "dpkg -r failed"
installed_here=
while read -r file; do
    [ -f "$file" ] && fail "$file is left after removal"
done <"$work/files"
echo "installed, ran in the handed-over window, removed"
