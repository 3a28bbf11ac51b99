#!/usr/bin/env bash
# The Windows build under Wine gives the Direct3D runtime nothing to complain
# about: a short full-screen run (loading screen, scene frames with and without
# the sun) with every warning channel on prints no "err:" or "warn:" line of
# Wine's d3d9 or wined3d channels, except the few below that Wine prints about
# itself whatever a program does.
#   wine_d3d_messages.sh PROGRAM
# Uses the display and Wine prefix of the caller, or makes its own.
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/xvfb-session.sh
source "$here/../../tools/xvfb-session.sh"
work=$(mktemp -d)
cleanup() {
    [ -n "${own_session:-}" ] && halvane_stop_session
    rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    own_session=1
    halvane_start_xvfb
fi
if [ -z "${WINEPREFIX:-}" ]; then
    own_session=1
    halvane_start_wine
fi
halvane_wine_fresh_settings

# Wine's own messages: each pattern (extended regular expression, matched
# against "class:channel:function text") with the reason it is not ours.
allowed=(
    # Wine applies every render state once when it makes the device, the debug
    # monitor token's default among them; the program never sets that state.
    'warn:d3d:state_debug_monitor token: 0xbaadcafe'
    # Wine's d3d9 asks its own device and swap chain for an interface it does
    # not have while it makes their surfaces, inside CreateDevice; the program
    # calls no QueryInterface.
    'warn:d3d9:d3d9_(device|swapchain)_QueryInterface \{580ca87e-1d3c-4d54-991d-b7d3e3c298ce\} not implemented'
    # Wine's d3d9 binds a shader model 2 pixel program's textures by stage,
    # not through the resource views its shared code looks for first; the
    # draws sample the textures that are set (see the frame pictures).
    'warn:d3d:wined3d_context_gl_bind_shader_resources No resource view bound at index 0, [0-9]+\.'
    # For a D3DLOCK_DISCARD lock Wine first tries to take fresh memory from
    # OpenGL on the program's own thread; when that first try fails it says
    # so and locks the ordinary way, which is equally valid.
    'warn:d3d:(wined3d_device_gl_create_bo Failed to allocate buffer|adapter_gl_alloc_bo Failed to create OpenGL buffer)\.'
)

# Frames 1..150 of seed 7 show the planet with and without the sun and flare.
HALVANE_SEED=7 HALVANE_FRAMES=150 HALVANE_REPORT="$work/report.txt" WINEDEBUG=warn+all \
    timeout 300 wine "$program" /s </dev/null >"$work/out.txt" 2>"$work/err.txt"
status=$?
timeout 60 wineserver -w || true
if [ $status -ne 0 ] || ! grep -q '^frames 150' "$work/report.txt" 2>/dev/null; then
    echo "FAIL: the run did not end after frame 150 (status $status)" >&2
    tail -n 40 "$work/err.txt" >&2
    exit 1
fi

# "0024:warn:d3d:function text" -> "warn:d3d:function text", Direct3D channels only.
sed -nE 's/^[0-9a-f]+:((err|warn):(d3d9|d3d|d3d_[a-z0-9_]+):.*)$/\1/p' "$work/err.txt" |
    tr -d '\r' >"$work/d3d.txt"
cp "$work/d3d.txt" "$work/left.txt"
for pattern in "${allowed[@]}"; do
    grep -vE "$pattern" "$work/left.txt" >"$work/next.txt"
    mv "$work/next.txt" "$work/left.txt"
done
echo "Direct3D messages: $(wc -l <"$work/d3d.txt") in all, $(wc -l <"$work/left.txt") not Wine's own"
if [ -s "$work/left.txt" ]; then
    echo "FAIL: Wine's Direct3D runtime complained about the program's calls:" >&2
    sort "$work/left.txt" | uniq -c | sort -rn | head -n 40 >&2
    exit 1
fi
