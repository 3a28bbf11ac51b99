#!/usr/bin/env bash
# End-to-end cases of the settings dialog and the screensaver file on a real
# display, driven with synthetic keys and clicks (xdotool) and checked from
# outside: the settings stored, the processes, windows, focus and pictures.
#
#   dialog_e2e.sh CASE MAIN STUB RUNNER
#
# MAIN and STUB are the two programs; RUNNER is "wine" for the Windows build
# or empty. The helpers come in the environment: DIALOG_SETTINGS (reads and
# writes settings), DIALOG_GEOMETRY (prints dialog 101's control rectangles),
# NO_MULTISAMPLE_D3D9 and MULTISAMPLE_D3D9 (on Linux: Direct3D layers that
# offer no multisampling, and 4 samples, whatever the display offers),
# E2E_HOST (host and stand-in windows), SAVER_PROBE (a main program with a
# device that draws nothing), FAKE_MAIN (a stand-in main program that notes
# its starts), PICTURE_110 (the dialog's picture), PREVIEW_246 (the screensaver
# file's preview picture), CLOSE_REQUEST (sends the close box's message; the
# Linux build's program serves both builds), and for the Windows build
# HOST_GEOMETRY (the Linux build's geometry program, compared with Wine's) and
# DIALOG_FONT (names the font Wine draws the dialog with).
# Without DISPLAY the script starts its own virtual display (and Wine prefix).
set -u
case_name=$1 main=$2 stub=$3 runner=${4:-}
host_geometry=${HOST_GEOMETRY:-}
here=$(cd "$(dirname "$0")" && pwd)
failed_shot=/tmp/halvane-dialog-$case_name-failed.png
# The e2e cases' host helper and preview check serve the screensaver file's.
host=${E2E_HOST:-} preview_bmp=${PREVIEW_246:-}
# shellcheck source=tests/e2e/e2e_helpers.sh
source "$here/../e2e/e2e_helpers.sh"

setting() { run "$DIALOG_SETTINGS" set "$1" "$2" >/dev/null 2>&1 || fail "cannot write $1"; }
stored() { run "$DIALOG_SETTINGS" get "$1" 2>/dev/null | tr -d '\r'; }

expect_settings() {
    local exit_now fsaa_now
    [ -n "$runner" ] && wineserver -w
    exit_now=$(stored ExitOnMouse) fsaa_now=$(stored UseFSAA)
    [ "$exit_now $fsaa_now" = "$1 $2" ] ||
        fail "stored ExitOnMouse UseFSAA are '$exit_now $fsaa_now', expected '$1 $2'"
}

keep_shot() { cp "$work/shot.png" "/tmp/halvane-dialog-$1.png"; }

# The control rectangles in client pixels, from this platform's geometry
# program: "ID X Y W H" lines in $work/geometry.
read_geometry() {
    run "$DIALOG_GEOMETRY" | tr -d '\r' >"$work/geometry.txt" ||
        fail "the geometry program failed"
    client_w=$(awk '$1 == "client" {print $2}' "$work/geometry.txt")
    client_h=$(awk '$1 == "client" {print $3}' "$work/geometry.txt")
}

# open_dialog PROGRAM: starts it with /c and waits for the dialog; sets
# $dialog_pid, $dialog and the client origin on the screen ($origin_x, $origin_y).
open_dialog() {
    start_program dialog "$1" /c
    dialog_pid=$started
    dialog=$(window_named "Halvane v1.0" $((10 * slow))) || fail "no dialog titled Halvane v1.0"
    # Under Wine with no window manager, nothing may give the new dialog the
    # keyboard focus on a loaded machine, and a focus given before Wine has
    # mapped the window is lost: it is given until it holds. The Linux build's
    # dialog takes it by itself, and that is part of what these cases check.
    # Keys go to it once it has the focus.
    eventually $((10 * slow)) dialog_focused || fail "the dialog did not get the keyboard focus"
    local geometry x y w h border
    geometry=$(xwininfo -id "$dialog")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
    w=$(awk '/Width:/ {print $2}' <<<"$geometry")
    h=$(awk '/Height:/ {print $2}' <<<"$geometry")
    # Wine draws its own frame around the client area: equal borders left,
    # right and below, the caption on top.
    border=$(((w - client_w) / 2))
    origin_x=$((x + border))
    origin_y=$((y + h - client_h - border))
}

# click_control ID: a click in the middle of the control (the left of a
# checkbox's text, where its square is).
click_control() {
    local line cx cy
    line=$(awk -v id="$1" '$1 == "control" && $2 == id' "$work/geometry.txt" | head -n 1)
    [ -n "$line" ] || fail "no control $1 in the geometry"
    read -r _ _ cx cy cw ch <<<"$line"
    xdotool mousemove $((origin_x + cx + cw / 2)) $((origin_y + cy + ch / 2)) click 1
}

# box_ticked ID: the checkbox square of control ID shows a tick: black, or
# grey for a disabled box, in its middle (an empty square is white or, when
# disabled, the face colour).
box_ticked() {
    local line cx cy darkest
    line=$(awk -v id="$1" '$1 == "control" && $2 == id' "$work/geometry.txt" | head -n 1)
    read -r _ _ cx cy cw ch <<<"$line"
    darkest=$(convert "$work/shot.png" -crop "7x5+$((origin_x + cx + 3))+$((origin_y + cy + ch / 2 - 2))" \
        +repage -colorspace Gray -format '%[fx:minima] %[fx:maxima]' info:)
    # The square's light inside must be there too: a closed dialog leaves black.
    awk -v m="$darkest" 'BEGIN { split(m, v, " "); exit !(v[1] < 0.8 && v[2] > 0.85) }'
}

keys() { xdotool key --delay 150 "$@"; }

# beside_layer LAYER: a copy of the main program beside that Direct3D layer,
# which the copy loads instead of ours; sets $beside to the copy.
beside_layer() {
    mkdir -p "$work/app"
    cp "$main" "$work/app/halvane"
    cp "$1" "$work/app/"
    beside=$work/app/halvane
}

# label_darkest ID: the darkest grey of a checkbox's label in the last
# screenshot (black when enabled, grey when disabled).
label_darkest() {
    local line cx cy
    line=$(awk -v id="$1" '$1 == "control" && $2 == id' "$work/geometry.txt")
    read -r _ _ cx cy cw ch <<<"$line"
    convert "$work/shot.png" -crop "$((cw - 20))x${ch}+$((origin_x + cx + 18))+$((origin_y + cy))" \
        +repage -colorspace Gray -format '%[fx:minima]' info:
}

# open_antialiasing_dialog: the dialog of a main program whose Direct3D offers
# antialiasing, so that the antialiasing box is enabled and a tab stop. On
# Linux that is the stand-in layer that offers 4 samples whatever the display
# offers. Under Wine it is Wine's own Direct3D 9: the case assumes that it
# offers 2 or 4 samples over D16 (Wine 8 and 10 on llvmpipe offer 4, also on
# Debian 13's Xvfb, which has no multisampled configurations), and fails
# saying so when the box shows disabled.
open_antialiasing_dialog() {
    if [ -n "$runner" ]; then
        open_dialog "$main"
    else
        beside_layer "$MULTISAMPLE_D3D9"
        open_dialog "$beside"
    fi
    eventually $((5 * slow)) antialiasing_label_black ||
        fail "the antialiasing box shows disabled (label darkest $(label_darkest 1051)):" \
            "this case assumes a Direct3D 9 that offers 2 or 4 samples over D16"
}

antialiasing_label_black() {
    screenshot
    awk -v d="$(label_darkest 1051)" 'BEGIN { exit !(d < 0.2) }'
}

# ticked ID...: a new screenshot shows each of these boxes ticked. Input is
# handled in the order it was sent, so once a later key's tick shows, every
# earlier key and click has been handled too.
ticked() {
    screenshot
    local id
    for id in "$@"; do box_ticked "$id" || return 1; done
}

has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

dialog_focused() {
    [ -n "$runner" ] && ! has_focus "$dialog" && xdotool windowfocus "$dialog" 2>/dev/null
    has_focus "$dialog"
}

geometry_matches_units() {
    # Every control where the template's units put it with the measured base
    # units, rounded as MulDiv rounds; the picture at the bitmap's 240 x 190.
    awk -v file="$here/dialog101_units.txt" '
        function muldiv(v, n, d) { return v >= 0 ? int((v * n + d / 2) / d) : -int((-v * n + d / 2) / d) }
        BEGIN { while ((getline line < file) > 0) { split(line, f, " "); n++; id[n] = f[1]; ux[n] = f[2]; uy[n] = f[3]; uw[n] = f[4]; uh[n] = f[5] } }
        $1 == "units" { bx = $2; by = $3 }
        $1 == "client" { if ($2 != muldiv(289, bx, 4) || $3 != muldiv(135, by, 8)) { print "client " $2 "x" $3; bad = 1 } }
        $1 == "control" { k++; w = muldiv(uw[k], bx, 4); h = muldiv(uh[k], by, 8)
            if ($2 == 1045) { w = 240; h = 190 }
            if ($2 != id[k] || $3 != muldiv(ux[k], bx, 4) || $4 != muldiv(uy[k], by, 8) || $5 != w || $6 != h) {
                print "control " k ": " $0 " expected " id[k] " " muldiv(ux[k], bx, 4) " " muldiv(uy[k], by, 8) " " w " " h; bad = 1 } }
        END { if (k != n) { print k " controls, expected " n; bad = 1 } exit bad }' "$1"
}

case $case_name in
geometry)
    read_geometry
    cat "$work/geometry.txt"
    out=$(geometry_matches_units "$work/geometry.txt") || fail "controls off the template: $out"
    if [ -n "$host_geometry" ]; then
        # The Linux layer's dialog against the system's for the same template:
        # the same base width, so the same x and widths to the pixel; heights
        # follow each font's cell (Wine's stand-in font is a pixel shorter).
        "$host_geometry" >"$work/linux.txt" || fail "the Linux geometry program failed"
        cat "$work/linux.txt"
        paste -d ' ' <(grep control "$work/linux.txt") <(grep control "$work/geometry.txt") |
            awk '$3 != $9 || $5 != $11 { print; bad = 1 } END { exit bad }' >"$work/diff.txt" ||
            fail "x or width differ from Wine's: $(cat "$work/diff.txt"); $(run "$DIALOG_FONT" | tr -d '\r')" \
                "(Wine takes its stand-in from the installed fonts: Liberation Sans, package fonts-liberation, gives our layout)"
    fi
    ;;
keys_ok)
    read_geometry
    setting ExitOnMouse 0
    setting UseFSAA 0
    open_antialiasing_dialog
    # OK has the focus; three tabs reach "Exit on mouse move", one more the
    # antialiasing box; Enter then presses the default button, OK.
    keys Tab Tab Tab space Tab space
    eventually 10 ticked 1036 1051 || fail "Space did not tick both boxes"
    keep_shot keys
    alive_after "$dialog_pid" 0.2 || fail "the dialog closed early"
    keys Return
    finishes "$dialog_pid" $((5 * slow)) || fail "Enter did not close the dialog"
    expect_settings 1 1
    ;;
shift_tab_escape)
    read_geometry
    setting ExitOnMouse 1
    setting UseFSAA 0
    open_antialiasing_dialog
    # Backwards from OK: the antialiasing box is the last tab stop.
    keys shift+Tab space
    eventually 10 ticked 1051 || fail "Shift+Tab and Space did not tick the antialiasing box"
    keys Escape
    finishes "$dialog_pid" $((5 * slow)) || fail "Escape did not close the dialog"
    expect_settings 1 0
    ;;
space_presses_button)
    read_geometry
    setting ExitOnMouse 0
    setting UseFSAA 1
    open_antialiasing_dialog
    keys shift+Tab space Tab Tab space # untick, then Cancel
    finishes "$dialog_pid" $((5 * slow)) || fail "Space on Cancel did not close the dialog"
    expect_settings 0 1
    ;;
enter_on_focused_button)
    # Enter presses the push button that has the focus, not the template's
    # default: Cancel here, so nothing is saved.
    read_geometry
    fake_opener
    setting ExitOnMouse 0
    setting UseFSAA 0
    open_antialiasing_dialog
    click_control 1036 # the click gives the box the focus
    keys Tab Tab Tab   # antialiasing, OK, Cancel
    screenshot
    keep_shot cancel-focused
    keys Return
    finishes "$dialog_pid" $((5 * slow)) || fail "Enter on Cancel did not close the dialog"
    expect_settings 0 0
    sleep 0.5
    [ -e "$work/opened" ] && fail "Enter pressed Home Page, not Cancel"
    true
    ;;
mouse_ok)
    read_geometry
    setting ExitOnMouse 0
    setting UseFSAA 0
    open_antialiasing_dialog
    click_control 1036
    click_control 1051
    eventually 10 ticked 1036 1051 || fail "clicks did not tick both boxes"
    keep_shot mouse
    # The picture shows whole where the geometry says the static is.
    read -r _ _ px py pw ph < <(awk '$1 == "control" && $2 == 1045' "$work/geometry.txt")
    convert "$work/shot.png" -crop "${pw}x${ph}+$((origin_x + px))+$((origin_y + py))" +repage "$work/picture.png"
    difference=$(compare -metric RMSE "$work/picture.png" "$PICTURE_110" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
    awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.03) }' ||
        fail "the picture at ${pw}x${ph}+$px+$py differs from bitmap 110 by '$difference'"
    echo "picture at ${pw}x${ph}+$px+$py matches bitmap 110 (RMSE $difference)"
    click_control 1007
    finishes "$dialog_pid" $((5 * slow)) || fail "a click on OK did not close the dialog"
    expect_settings 1 1
    ;;
mouse_cancel)
    read_geometry
    setting ExitOnMouse 0
    setting UseFSAA 0
    open_dialog "$main"
    click_control 1036
    click_control 1009
    finishes "$dialog_pid" $((5 * slow)) || fail "a click on Cancel did not close the dialog"
    expect_settings 0 0
    ;;
home_page)
    read_geometry
    fake_opener
    setting ExitOnMouse 0
    setting UseFSAA 0
    open_dialog "$main"
    click_control 1036
    click_control 1000
    finishes "$dialog_pid" $((5 * slow)) || fail "Home Page did not close the dialog"
    expect_settings 0 0
    if [ -z "$runner" ]; then
        eventually 10 grep -q '^https\?://' "$work/opened" 2>/dev/null || fail "Home Page opened nothing"
    fi
    ;;
close_box)
    read_geometry
    setting ExitOnMouse 0
    setting UseFSAA 0
    open_dialog "$main"
    click_control 1036
    # What the close box sends: the window manager's close request. Under Wine
    # without a window manager the dialog has no frame of its own to click.
    "$CLOSE_REQUEST" "$dialog" || fail "cannot send the close request"
    finishes "$dialog_pid" $((5 * slow)) || fail "the close box did not close the dialog"
    expect_settings 0 0
    ;;
second_config)
    read_geometry
    open_dialog "$main"
    start_program other "$E2E_HOST" titled "Other window" $((8000 * slow))
    other=$(window_named "Other window" $((10 * slow))) || fail "no other window"
    xdotool windowfocus --sync "$other" 2>/dev/null
    for program in "$main" "$stub"; do
        start_program second "$program" /c
        finishes "$started" $((5 * slow)) || fail "$program /c beside the open dialog did not end"
        if [ -z "$runner" ]; then
            eventually 5 has_focus "$dialog" || fail "the open dialog did not get the focus back"
            xdotool windowfocus --sync "$other"
        fi
    done
    alive_after "$dialog_pid" 0.2 || fail "the open dialog ended"
    [ "$(xdotool search --name '^Halvane v1.0$' | wc -l)" -eq 1 ] || fail "a second dialog opened"
    keys Escape
    xdotool windowfocus "$dialog" 2>/dev/null
    keys Escape
    finishes "$dialog_pid" $((5 * slow)) || fail "Escape did not close the dialog"
    ;;
save_fails)
    # Saving cannot work: on Linux a directory stands where the registry file
    # goes; under Wine the product key is volatile, so the settings key below
    # it cannot be made to last. OK then shows a box owned by the dialog, and
    # the dialog closes once the box is answered, as OK always closes it.
    read_geometry
    if [ -n "$runner" ]; then
        # Whatever happens, the cases after this one must be able to save again.
        trap 'run "$DIALOG_SETTINGS" remove-product-key >/dev/null 2>&1; cleanup' EXIT
        run "$DIALOG_SETTINGS" volatile-parent >/dev/null 2>&1 || fail "cannot make the product key volatile"
    else
        mkdir "$HALVANE_REGISTRY_FILE"
    fi
    open_dialog "$main"
    keys Return # OK, the default button
    box=$(window_named "Halvane Error" $((10 * slow))) || fail "no box told of the failed save"
    owner=$(xprop -id "$box" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
    [ "$((owner))" -eq "$((dialog))" ] || fail "the box is owned by '$owner', not the dialog $dialog"
    # Long enough for the box to be drawn in the picture kept.
    alive_after "$dialog_pid" $((1 * slow)) || fail "the dialog ended before the box was answered"
    screenshot
    keep_shot save-failed
    xdotool windowfocus --sync "$box" 2>/dev/null
    keys Return
    finishes "$dialog_pid" $((5 * slow)) || fail "the dialog did not close after the box"
    if [ -z "$runner" ]; then
        grep -q "it is a directory" "$work/dialog.out" || fail "no reason on standard error"
        [ -d "$HALVANE_REGISTRY_FILE" ] || fail "the directory was replaced"
    fi
    ;;
disabled_box)
    # The program beside a Direct3D layer that cannot multisample.
    beside_layer "$NO_MULTISAMPLE_D3D9"
    read_geometry
    setting ExitOnMouse 0
    setting UseFSAA 1
    open_dialog "$beside"
    eventually 10 ticked 1051 || fail "the disabled box does not show its stored tick"
    keep_shot disabled
    # Its label is drawn grey, the enabled one's black.
    awk -v d="$(label_darkest 1051)" -v e="$(label_darkest 1036)" 'BEGIN { exit !(d > 0.3 && e < 0.2) }' ||
        fail "labels: disabled darkest $(label_darkest 1051), enabled darkest $(label_darkest 1036)"
    click_control 1051
    # Backwards from OK the disabled box is skipped: Space ticks Exit on mouse
    # move. Once that shows, the click before it has been handled too.
    keys shift+Tab space
    eventually 10 ticked 1036 || fail "Shift+Tab did not skip the disabled box"
    box_ticked 1051 || fail "a click changed the disabled box"
    keys Return
    finishes "$dialog_pid" $((5 * slow)) || fail "Enter did not close the dialog"
    expect_settings 1 1
    ;;
*)
    source "$here/../stub/stub_cases.sh"
    ;;
esac
echo "ok [$case_name]"
