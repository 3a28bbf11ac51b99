#!/usr/bin/env bash
# The Debian package's theme in the MATE or the Xfce screensaver daemon, on a
# display and a session bus of its own: installs the package, selects Halvane
# as the daemon's only theme, activates the saver with the daemon's own
# command and checks that the scene fills the screen, that a key press and a
# mouse move each make the daemon end it and show the desktop again with no
# Halvane left, and that the daemon's preferences draw Halvane in their
# preview and go on drawing while the user works in that window.
#
#   deb_theme.sh mate|xfce PACKAGE.deb
#
# Installing needs root (CI is); elsewhere, or where the daemon is missing
# (Debian 12 has no xfce4-screensaver), the case is skipped (exit 77).
set -euo pipefail
flavour=$1 deb=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/script-ends.sh"
halvane_name_failures
work=$(mktemp -d)
pids=()
installed_here=

case $flavour in
# The daemon with the options that keep it in the foreground and telling.
mate) daemon=(mate-screensaver --no-daemon --debug) ;;
xfce) daemon=(xfce4-screensaver --debug) ;;
*)
    echo "usage: deb_theme.sh mate|xfce PACKAGE.deb" >&2
    exit 2
    ;;
esac
name=${daemon[0]} command=${daemon[0]}-command preferences=${daemon[0]}-preferences

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    [ -n "$installed_here" ] && dpkg -r halvane >/dev/null 2>&1 || true
    rm -rf "$work"
}
halvane_on_exit cleanup

# What the programs started so far wrote, less the daemon's line for each
# query client leaving the bus.
halvane_failure_notes() {
    for f in "$work"/*.out; do
        [ -s "$f" ] && { echo "--- $f"; grep -v "DBUS service deleted" "$f" | tail -n 60; } >&2
    done
    return 0
}
fail() {
    echo "FAIL: $*" >&2
    halvane_failure_notes
    exit 1
}

# eventually SECONDS COMMAND...: true once COMMAND succeeds, tried every 0.2 s.
eventually() {
    local tries=$(($1 * 5))
    shift
    for _ in $(seq 1 "$tries"); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# above VALUE LIMIT: a number is above another. (ImageMagick 7 answers
# "%[fx:mean > x]", and the mean after drawing on a picture of two colours,
# with nonsense for a black picture: plain means, compared by awk.)
above() { awk -v value="$1" -v limit="$2" 'BEGIN { exit !(value > limit) }'; }

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi
if ! command -v "$name" >/dev/null || ! command -v "$command" >/dev/null; then
    echo "SKIP: $name is not installed (Debian 12 has no xfce4-screensaver)"
    exit 77
fi
[ -f "$deb" ] || fail "no package at $deb"
if dpkg-query -W -f='${Status}' halvane 2>/dev/null | grep "install ok installed" >/dev/null; then
    echo "SKIP: halvane is installed on this system already; not touching it"
    exit 77
fi

# The package declares that it adds a saver to the daemon.
dpkg-deb -f "$deb" Enhances | tr -d ' ' | tr ',' '\n' | grep -x "$name" >/dev/null ||
    fail "the package's Enhances does not name $name: $(dpkg-deb -f "$deb" Enhances)"

dpkg -i "$deb" >"$work/dpkg.out" 2>&1 || fail "dpkg -i failed"
installed_here=1

# One theme entry: the daemons list every entry of the Screensaver category,
# so the program's own desktop entry must not be one (it would be a second
# "Halvane" that the daemon cannot run).
entries=$(dpkg -L halvane | grep '\.desktop$' | xargs grep -l '^Categories=.*Screensaver;' || true)
[ "$entries" = /usr/share/applications/screensavers/halvane.desktop ] ||
    fail "the package's screensaver entries are \"$entries\", not only the theme entry"
try_exec=$(sed -n 's/^TryExec=//p' "$entries")
[ -x "$try_exec" ] || fail "the theme entry's TryExec $try_exec is not an installed program"
sed -n 's/^Exec=//p' "$entries" | grep "^$try_exec " >/dev/null ||
    fail "the theme entry runs another program than its TryExec"

source "$here/../../tools/xvfb-session.sh"
# A display of its own: the daemon grabs keyboard and pointer and covers it.
unset DISPLAY
halvane_start_xvfb
# A desktop to come back to: a checkerboard on the root window.
display -window root pattern:checkerboard >/dev/null 2>&1 || true
screenshot() { xwd -root -silent | convert xwd:- "$@"; }
screenshot "$work/desktop.png"
above "$(convert "$work/desktop.png" -format '%[fx:standard_deviation]' info:)" 0.05 ||
    fail "no checkerboard desktop on the display"

# A user of its own, with a session bus of its own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work/run
unset HALVANE_REGISTRY_FILE XDG_DATA_DIRS XDG_CONFIG_DIRS DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_CONFIG_HOME/halvane" "$XDG_RUNTIME_DIR"
chmod 0700 "$HOME" "$XDG_RUNTIME_DIR"
cat >"$work/bus.conf" <<EOF
<busconfig><type>session</type><listen>unix:path=$XDG_RUNTIME_DIR/bus</listen>
<auth>EXTERNAL</auth><standard_session_servicedirs/>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
EOF
dbus-daemon --config-file="$work/bus.conf" --nofork >"$work/bus.out" 2>&1 &
pids+=($!)
eventually 10 test -S "$XDG_RUNTIME_DIR/bus" || fail "the private session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus

# The user's Halvane settings, as "halvane /c" saves them. Exit on mouse
# move is on: in a daemon's preview it must still not end the run.
printf '[Software\\Tellwright\\Halvane\\Settings]\nExitOnMouse = "1"\nUseFSAA = "0"\nMonitorType = "2"\n' \
    >"$XDG_CONFIG_HOME/halvane/registry"

# The daemon's settings: Halvane the only theme, no lock (there is no
# password to type under test), no activation by idleness.
case $flavour in
mate)
    export GSETTINGS_BACKEND=keyfile
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<EOF
[org/mate/screensaver]
mode='single'
themes=['screensavers-halvane']
lock-enabled=false
idle-activation-enabled=false
EOF
    ;;
xfce)
    channel_dir=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$channel_dir"
    cat >"$channel_dir/xfce4-screensaver.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-screensaver" version="1.0">
  <property name="saver" type="empty">
    <property name="mode" type="int" value="2"/>
    <property name="enabled" type="bool" value="true"/>
    <property name="idle-activation" type="empty">
      <property name="enabled" type="bool" value="false"/>
    </property>
    <property name="themes" type="empty">
      <property name="list" type="array">
        <value type="string" value="screensavers-halvane"/>
      </property>
    </property>
  </property>
  <property name="lock" type="empty">
    <property name="enabled" type="bool" value="false"/>
    <property name="saver-activation" type="empty">
      <property name="enabled" type="bool" value="false"/>
    </property>
  </property>
</channel>
EOF
    ;;
esac

"${daemon[@]}" >"$work/daemon.out" 2>&1 &
daemon_pid=$!
pids+=("$daemon_pid")
eventually 20 "$command" --query >/dev/null 2>&1 || fail "$name does not answer $command --query"

# halvane_child PARENT: the pid of the Halvane program PARENT started, once
# the theme's front script has made way for it: until then the pid runs env,
# which goes by the script's name, then bash.
halvane_child() {
    local pid
    for pid in $(pgrep -P "$1"); do
        [ "$(basename "$(readlink "/proc/$pid/exe" 2>/dev/null)")" = halvane ] && echo "$pid" && return 0
    done
    return 1
}
# handed_window PID: the window handed over to Halvane run PID (its
# environment reads empty while it execs).
handed_window() {
    tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed -n 's/^XSCREENSAVER_WINDOW=//p' | grep .
}
# The loading screen draws only its logo and bar in the middle; the scene
# fills the screen (sky, lit planet, atmosphere). The bar is above a faded
# frame, which the daemons show while they fade the screen in.
lit_outside_middle() { # IMAGE WIDTH HEIGHT
    local all middle
    all=$(convert "$1" -format '%[fx:mean]' info:)
    middle=$(convert "$1" -crop "$(($2 * 4 / 10))x$(($3 * 4 / 10))+$(($2 * 3 / 10))+$(($3 * 3 / 10))" \
        -format '%[fx:mean]' info:)
    # The middle is 16% of the picture.
    above "$(awk -v a="$all" -v m="$middle" 'BEGIN { print (a - 0.16 * m) / 0.84 }')" 0.03
}
# Differing pixels (of 1920 x 1080) between IMAGE and the desktop.
# pixels_apart A B [FUZZ]: how many pixels differ (compare may write 1.5e+06).
pixels_apart() { compare -metric AE -fuzz "${3:-0}" "$1" "$2" null: 2>&1 | awk '{ printf "%d", $1 }'; }
off_desktop() { pixels_apart "$1" "$work/desktop.png" 10%; }
scene_on_screen() {
    screenshot "$work/shot.png"
    lit_outside_middle "$work/shot.png" 1920 1080 &&
        [ "$(off_desktop "$work/shot.png")" -gt 1000000 ]
}
desktop_back() {
    screenshot "$work/back.png"
    [ "$(off_desktop "$work/back.png")" -lt 20000 ]
}
# Not grep -q, here or in any pipe of these pipefail scripts: -q stops at the
# first match, and a command that writes again after it (the query prints a
# second line after another bus call) dies of SIGPIPE and fails the pipe.
inactive() { "$command" --query 2>/dev/null | grep "is inactive" >/dev/null; }
# A user's mouse: strokes across the screen, a pause between them, until the
# daemon ends the run. The daemon measures how far the pointer went from one
# motion it reads to the next, and motions that queue while it is busy can reach
# it merged into one: a quick sweep can read as no travel at all.
strokes=0
stroke() {
    strokes=$((strokes + 1))
    xdotool mousemove 300 500
    sleep 0.2
    xdotool mousemove 1500 500
    sleep 0.2
    inactive
}

# A key press and a mouse move each make the daemon end the run.
for input in key mouse; do
    "$command" --activate >/dev/null || fail "$command --activate failed"
    eventually 20 halvane_child "$daemon_pid" >/dev/null || fail "$name started no Halvane"
    saver=$(halvane_child "$daemon_pid")
    eventually 10 handed_window "$saver" >/dev/null ||
        fail "$name handed over no window in XSCREENSAVER_WINDOW"
    handed=$(handed_window "$saver")
    eventually 20 sh -c "xwininfo -id $handed -children 2>/dev/null | grep '\"Halvane\"' >/dev/null" ||
        fail "Halvane made no window in $name's window $handed"
    # The user's own settings file, not a copy made for another daemon's options.
    tr '\0' '\n' <"/proc/$saver/environ" | grep '^HALVANE_REGISTRY_FILE=' >/dev/null &&
        fail "the theme ran Halvane with settings other than the user's"
    eventually 60 scene_on_screen || {
        cp "$work/shot.png" "/tmp/halvane-$flavour-saver.png"
        fail "no scene on the screen (screenshot in /tmp/halvane-$flavour-saver.png)"
    }
    [ "$input" = key ] && cp "$work/shot.png" "/tmp/halvane-$flavour-saver.png"
    if [ "$input" = key ]; then
        xdotool key shift
        eventually 10 inactive || fail "the key did not end the saver"
    else
        eventually 10 stroke || fail "$strokes strokes of the mouse did not end the saver"
        echo "mouse: the run ended after $strokes stroke(s)"
    fi
    eventually 10 desktop_back || {
        cp "$work/back.png" "/tmp/halvane-$flavour-back.png"
        fail "the desktop did not come back after the $input (/tmp/halvane-$flavour-back.png)"
    }
    eventually 10 sh -c "! kill -0 $saver 2>/dev/null" || fail "Halvane outlived the daemon's end of the run"
    [ -z "$(halvane_child "$daemon_pid")" ] || fail "a Halvane run is left after the $input"
    echo "$input: the daemon ran Halvane in its window $handed and ended it"
done

# The preferences' live preview of the selected theme.
"$preferences" >"$work/preferences.out" 2>&1 &
preferences_pid=$!
pids+=("$preferences_pid")
eventually 30 halvane_child "$preferences_pid" >/dev/null || fail "the preferences show no Halvane preview"
preview=$(halvane_child "$preferences_pid")
eventually 10 handed_window "$preview" >/dev/null ||
    fail "the preferences handed over no window for the preview"
handed=$(handed_window "$preview")
# The preview's place on the screen, read again each time: the window may
# still be laid out when the preview starts.
preview_shot() {
    read -r width height left top < <(xwininfo -id "$handed" | awk '/Absolute upper-left X/ {x=$NF}
        /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$2} /Height:/ {h=$2} END {print w, h, x, y}')
    screenshot "$work/screen.png"
    convert "$work/screen.png" -crop "${width}x${height}+${left}+${top}" +repage "$1"
    convert "$work/desktop.png" -crop "${width}x${height}+${left}+${top}" +repage "$work/desktop-preview.png"
}
preview_drawn() {
    preview_shot "$work/preview.png"
    lit_outside_middle "$work/preview.png" "$width" "$height" &&
        [ "$(pixels_apart "$work/preview.png" "$work/desktop-preview.png" 10%)" -gt $((width * height / 2)) ]
}
eventually 60 preview_drawn || {
    cp "$work/preview.png" "/tmp/halvane-$flavour-preview.png"
    fail "no scene in the preview (/tmp/halvane-$flavour-preview.png)"
}
# The user works in the window: the pointer crosses the preview, modifier
# keys are pressed. The preview goes on, and keeps drawing new frames.
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((left + width * step / 9)) $((top + height / 2))
done
xdotool key shift key ctrl
kill -0 "$preview" 2>/dev/null || fail "input in the preferences ended the preview"
cp "$work/preview.png" "$work/preview-before.png"
moving() {
    preview_drawn && [ "$(pixels_apart "$work/preview.png" "$work/preview-before.png")" -gt 100 ]
}
eventually 30 moving || fail "the preview stopped drawing after input in the preferences"
kill -0 "$preview" 2>/dev/null || fail "input in the preferences ended the preview"
screenshot -crop "$(xwininfo -id "$(xdotool search --pid "$preferences_pid" --onlyvisible | head -n 1)" |
    awk '/Width:/ {w=$2} /Height:/ {h=$2} /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        END {print w "x" h "+" x "+" y}')" +repage "/tmp/halvane-$flavour-preferences.png" || true
echo "the preferences' preview ($width x $height) drew Halvane and kept drawing under input"
# The preferences end; so does their preview.
kill -TERM "$preferences_pid"
eventually 10 sh -c "! kill -0 $preview 2>/dev/null" || fail "the preview outlived the preferences"

dpkg -r halvane >"$work/dpkg-remove.out" 2>&1 || fail "dpkg -r failed"
installed_here=
echo "$name ran the theme, ended it on a key and a mouse move, and previewed it"
