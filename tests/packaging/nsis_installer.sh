#!/usr/bin/env bash
# The NSIS installer under Wine: a silent install puts both programs into the
# 64-bit system directory, registers the uninstaller and makes Halvane the
# current screensaver; the installed screensaver file then runs full screen
# until a key, shows the settings dialog until Escape, and paints into a host
# window until the host goes; the silent uninstaller removes it all and the
# settings only with /REMOVESETTINGS.
#
#   nsis_installer.sh SETUP.exe STAGE HOST.exe
#
# STAGE holds the programs the installer carries, HOST is the e2e helper (a window whose handle it prints). Uses the DISPLAY
# and WINEPREFIX it is given, or starts its own.
set -euo pipefail
setup=$1 stage=$2 host=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/script-ends.sh"
halvane_name_failures
work=$(mktemp -d)
pids=()

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    # A failed run leaves the prefix as it found it.
    if [ -n "${installed:-}" ] && [ -e "$install_dir/Uninstall.exe" ]; then
        timeout 60 wine "C:\\Program Files\\Halvane\\Uninstall.exe" /S /REMOVESETTINGS >/dev/null 2>&1 || true
        sleep 3
    fi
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

source "$here/../../tools/xvfb-session.sh"
[ -n "${DISPLAY:-}" ] || { own_session=1; halvane_start_xvfb; }
[ -n "${WINEPREFIX:-}" ] || { own_session=1; halvane_start_wine; }

system32=$WINEPREFIX/drive_c/windows/system32
install_dir=$WINEPREFIX/drive_c/Program\ Files/Halvane
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Halvane'
settings_key='HKCU\Software\Tellwright\Halvane\Settings'
desktop_key='HKCU\Control Panel\Desktop'
scr='C:\windows\system32\Halvane.scr'

# value KEY NAME: the registry value's data, or nothing (status 1) when missing.
value() {
    local out
    out=$(wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p" <<<"$out" | head -n 1
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }

# waits SECONDS CONDITION...: true once the condition holds, within the time.
waits() {
    local limit=$(($1 * 10)) i
    shift
    for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 0.1; done
    return 1
}
gone() { ! kill -0 "$1" 2>/dev/null; }
window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
installed_files_gone() { [ ! -e "$system32/Halvane.exe" ] && [ ! -e "$system32/Halvane.scr" ] &&
    [ ! -e "$install_dir/Uninstall.exe" ]; }

install() {
    installed=1
    timeout 120 wine "$setup" /S >"$work/setup.out" 2>&1 || fail "the silent install failed"
}
# The uninstaller copies itself away and returns at once: wait for its work.
uninstall() {
    timeout 60 wine "C:\\Program Files\\Halvane\\Uninstall.exe" /S "$@" >"$work/uninstall.out" 2>&1 ||
        fail "the silent uninstall failed"
    waits 60 installed_files_gone || fail "the uninstaller left files behind"
    waits 30 eval '! key_exists "$uninstall_key"' || fail "the uninstall entry is still registered"
}

# --- Before: nothing of ours, and a user with settings of their own.
[ -e "$system32/Halvane.exe" ] && fail "Halvane is installed in this prefix already"
key_exists "$uninstall_key" && fail "an uninstall entry exists already"
wine reg add "$settings_key" /v ExitOnMouse /t REG_SZ /d 0 /f >/dev/null 2>&1
wine reg add "$settings_key" /v MonitorType /t REG_SZ /d 2 /f >/dev/null 2>&1

# --- Install.
install
for program in Halvane.exe Halvane.scr; do
    [ -f "$system32/$program" ] || fail "$program is not in the 64-bit system directory"
    cmp -s "$system32/$program" "$stage/$program" ||
        fail "the installed $program differs from the build's"
    [ -e "$WINEPREFIX/drive_c/windows/syswow64/$program" ] && fail "$program went to the 32-bit directory"
done
[ -f "$install_dir/Uninstall.exe" ] || fail "no uninstaller"
[ "$(value "$uninstall_key" DisplayName)" = Halvane ] || fail "no Add/Remove Programs entry"
[ "$(value "$uninstall_key" UninstallString)" = '"C:\Program Files\Halvane\Uninstall.exe"' ] ||
    fail "uninstall command is '$(value "$uninstall_key" UninstallString)'"
[ "$(value "$desktop_key" SCRNSAVE.EXE)" = "$scr" ] ||
    fail "the current screensaver is '$(value "$desktop_key" SCRNSAVE.EXE)'"
[ "$(value "$desktop_key" ScreenSaveActive)" = 1 ] || fail "the screensaver is not switched on"
echo "installed: both programs in system32, uninstaller registered, Halvane is the screensaver"

# --- "/s": the screensaver file starts Halvane.exe full screen; a key ends both.
wine "$scr" /s >"$work/saver.out" 2>&1 &
saver=$!
pids+=("$saver")
waits 40 has_window Halvane || fail "no full-screen window titled Halvane"
# The loading screen draws only its logo and bar in the middle; the scene
# fills the screen. Wait until something shows outside the middle.
scene_shows() {
    lit=$(convert "$work/shot.png" -fill black -draw "rectangle 600,200 1320,900" \
        -format '%[fx:mean]' info:)
    awk -v l="$lit" 'BEGIN { exit !(l > 0.008) }'
}
for _ in $(seq 1 60); do
    sleep 1
    xwd -root -silent | convert xwd:- "$work/shot.png"
    scene_shows && break
done
cp "$work/shot.png" /tmp/halvane-nsis-saver.png
scene_shows || fail "no scene outside the loading screen (mean $lit; screenshot in /tmp/halvane-nsis-saver.png)"
gone "$saver" && fail "the screensaver file did not wait for the main program"
xdotool key x
waits 30 gone "$saver" || fail "a key did not end the screensaver"
has_window Halvane && fail "the saver window outlived the run"
echo "/s: the scene showed (mean $lit outside the middle) and a key ended it"

# --- "/c": the settings dialog, closed with Escape.
wine "$scr" /c >"$work/dialog.out" 2>&1 &
dialog=$!
pids+=("$dialog")
waits 40 has_window "Halvane v1.0" || fail "no settings dialog"
sleep 4
xwd -root -silent | convert xwd:- /tmp/halvane-nsis-dialog.png
# With no window manager nothing hands the new dialog the keyboard focus on a
# loaded machine in time: give it the focus directly before each key, and
# press again only if the dialog is still there after a while.
closed=
for _ in 1 2 3; do
    xdotool windowfocus --sync "$(window_named "Halvane v1.0")" 2>/dev/null || true
    xdotool key Escape
    waits 15 gone "$dialog" && { closed=1; break; }
done
[ -n "$closed" ] || fail "Escape did not close the settings dialog"
echo "/c: the dialog showed and Escape closed it"

# --- "/p": the preview lives as long as its host window.
wine "$host" host 152 112 8000 >"$work/host.out" 2>&1 &
host_pid=$!
pids+=("$host_pid")
waits 40 eval '[[ "$(head -n 1 "$work/host.out" 2>/dev/null | tr -d "\r")" =~ ^[0-9]+$ ]]' ||
    fail "the host window did not appear"
handle=$(head -n 1 "$work/host.out" | tr -d '\r')
wine "$scr" /p "$handle" >"$work/preview.out" 2>&1 &
preview=$!
pids+=("$preview")
sleep 4
gone "$preview" && fail "the preview ended while its host window was there"
waits 30 gone "$host_pid" || fail "the host did not end"
waits 30 gone "$preview" || fail "the preview outlived its host window"
echo "/p: the preview ran in host window $handle until the host went"

# --- Uninstall, keeping the settings.
uninstall
key_exists "$desktop_key" && value "$desktop_key" SCRNSAVE.EXE >/dev/null &&
    fail "the current screensaver still points at the removed file"
[ "$(value "$settings_key" MonitorType)" = 2 ] || fail "a plain uninstall removed the user's settings"
echo "uninstalled: files, entry and screensaver choice gone, settings kept"

# --- Install again, uninstall with /REMOVESETTINGS.
install
uninstall /REMOVESETTINGS
key_exists 'HKCU\Software\Tellwright\Halvane' && fail "/REMOVESETTINGS left the settings key"
installed=
echo "uninstalled with /REMOVESETTINGS: the settings key is gone too"
