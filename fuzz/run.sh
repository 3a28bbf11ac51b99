#!/usr/bin/env bash
# Builds the fuzz harnesses (clang, ASan and UBSan) and runs each for SECONDS
# (default 60), at most HALVANE_FUZZ_JOBS (default 6) at once, at the lowest
# priority. Seeds come from the generated assets of the Linux build
# (build/linux/resources/assets) and small inputs made here; each harness's
# corpus grows in build/fuzz/corpus/NAME between runs.
#
#   fuzz/run.sh [SECONDS [HARNESS...]]      e.g. fuzz/run.sh 600, fuzz/run.sh 30 jpeg inflate
#   fuzz/run.sh --help                      this text
#
# fuzz/run.sh 600 (all 15 harnesses, 6 at once) takes about 30 minutes.
#
# Prints one line a harness (inputs run, findings). Exit status:
#   0  every harness ran its time and found nothing
#   1  a harness found something (the input is in build/fuzz/findings/NAME,
#      the report in build/fuzz/logs/NAME.log), or ended early on its own
#   2  wrong use: a bad argument, no Linux build's assets, no such harness
#   3  the harnesses did not build (the build's error is printed)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
halvane_script=fuzz/run.sh
source "$root/tools/command-line.sh"
source "$root/tools/script-ends.sh"
case "${1:-}" in --help | -h) halvane_usage; exit 0 ;; esac
seconds=${1:-60}
halvane_whole SECONDS "$seconds" 1
shift || true
jobs=${HALVANE_FUZZ_JOBS:-6}
halvane_whole HALVANE_FUZZ_JOBS "$jobs" 1 1000
for name in "$@"; do
    [ -f "$root/fuzz/${name}_fuzz.cpp" ] || halvane_bad_use "no harness \"$name\" (fuzz/NAME_fuzz.cpp)"
done
halvane_name_failures
halvane_on_exit
build=$root/build/fuzz
assets=$root/build/linux/resources/assets

if [ ! -f "$assets/420.fx" ]; then
    echo "fuzz/run.sh: no generated assets in $assets: build the Linux preset first" >&2
    echo "  (cmake --preset linux && cmake --build --preset linux)" >&2
    exit 2
fi
mkdir -p "$build"
# The build's own output stays in a file unless it fails.
build_log=$build/build.log
if { [ -f "$build/build.ninja" ] ||
    cmake -S "$root" -B "$build" -G Ninja -DHALVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++; } >"$build_log" 2>&1 &&
    halvane_wait nice -n 19 cmake --build "$build" >>"$build_log" 2>&1; then
    :
else
    if grep -qE 'error|FAILED' "$build_log"; then
        grep -E -B2 -A12 'error|FAILED' "$build_log" | head -n 80 >&2
    else
        tail -n 60 "$build_log" >&2
    fi
    echo "fuzz/run.sh: the harnesses did not build (whole log: $build_log)" >&2
    exit 3
fi

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    for program in "$build"/fuzz/*_fuzz; do harnesses+=("$(basename "$program" _fuzz)"); done
fi

# seed NAME FILE...: copies the files into NAME's seed folder.
seed() { local name=$1; shift; mkdir -p "$seeds/$name"; cp "$@" "$seeds/$name/"; }
# text NAME FILE TEXT: writes a small seed.
text() { mkdir -p "$seeds/$1"; printf '%b' "$3" >"$seeds/$1/$2"; }

seeds=$build/seeds
rm -rf "$seeds"
seed dds "$assets/360.dds" "$assets/371.dds"
seed bmp "$assets/110.bmp" "$assets/246.bmp" "$assets/380.bmp"
mkdir -p "$seeds/dib"
for f in 110 246 380; do tail -c +15 "$assets/$f.bmp" >"$seeds/dib/$f.dib"; done # without the file header
seed jpeg "$assets/234.jpg" "$assets/361.jpg" "$assets/362.jpg" "$assets/363.jpg"
mkdir -p "$seeds/texture"
for f in 363.jpg 360.dds 380.bmp 246.bmp; do
    # The last four bytes choose the request: here DXT5 at 64 x 64, and A8R8G8B8 at the file's size.
    { cat "$assets/$f"; printf '\x03\x66\x00\x00'; } >"$seeds/texture/$f.a"
    { cat "$assets/$f"; printf '\x01\x00\x30\x01'; } >"$seeds/texture/$f.b"
done
mkdir -p "$seeds/xfile"
# inflate: the first byte is the dictionary's length; then raw deflate streams.
text inflate stored '\x00\x01\x03\x00\xfc\xffxyz'
text inflate fixed '\x00\x4b\x4c\x04\x02\x00'
text inflate match '\x04\x03\x02\x00'
python3 - "$seeds/inflate" <<'PY'
import sys, zlib
for i, data in enumerate([b"Halvane " * 40, bytes(range(256)) * 3, b"a" * 1000 + b"bc" * 50]):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    open(f"{sys.argv[1]}/dynamic{i}", "wb").write(b"\0" + packer.compress(data) + packer.flush())
PY
text assembler vs 'vs_2_0\ndcl_position v0\ndcl_texcoord v1\nm4x4 oPos, v0, c0\nmov oT0, v1\n'
text assembler ps 'ps_2_0\ndef c1, 0.5, 1, 0, 2\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmad r0, r0, c0, c1\nmov oC0, r0\n'
mkdir -p "$seeds/translator"
# Token streams of the shader source, and small parts of the sphere mesh (the
# full one, 500.x, is some 400 KB: too slow to mutate).
"$build/fuzz/halvane_fuzz_seeds" "$assets/420.fx" "$seeds/translator" "$seeds/xfile" >/dev/null
seed shader_source "$assets/420.fx"
text registry plain '[Software\\\\Tellwright\\\\Halvane\\\\Settings]\nExitOnMouse = "1"\nUseFSAA = "0"\n'
text registry kinds '# comment\n[A\\\\B]\nn = dword:0000002a\nb = hex(3):01,02,ff\nq = "a\\\\"b"\n\n[A\\\\B\\\\C]\n'
text dialog_template empty '\x01\x00\xff\xff'
python3 - "$root/build/linux/resources/main.res" "$seeds" <<'PY'
import os, struct, sys
# The dialog templates (type 5) out of the compiled resource script, and the
# script itself for the resource table.
data = open(sys.argv[1], "rb").read()
out = sys.argv[2]
os.makedirs(f"{out}/resource_table", exist_ok=True)
os.makedirs(f"{out}/dialog_template", exist_ok=True)
open(f"{out}/resource_table/main.res", "wb").write(data[:65536])
offset = 0
while offset + 8 <= len(data):
    size, header = struct.unpack_from("<II", data, offset)
    if header < 16:
        break
    kind = struct.unpack_from("<HH", data, offset + 8)
    if kind == (0xFFFF, 5):
        open(f"{out}/dialog_template/{offset}", "wb").write(data[offset + header:offset + header + size])
    offset = (offset + header + size + 3) & ~3
PY
text command_line saver 'Halvane.exe /s'
text command_line preview '"C:\\\\Program Files\\\\Halvane.scr" /p 1234'
text command_line config 'halvane -c:0x12 "a b" c\\\\"d "e\\\\\\\\" f'
text preview_aid all '7\x00640x360\x00L0,L6,1,40\x00/tmp\x00100\x00/tmp/report.txt'
text preview_aid some '12\x00800x600x\x00,,,3'

mkdir -p "$build/corpus" "$build/findings" "$build/logs"
run_one() {
    local name=$1 corpus=$build/corpus/$1
    mkdir -p "$corpus" "$build/findings/$name"
    rm -f "$build/findings/$name"/*
    local status=0
    nice -n 19 "$build/fuzz/${name}_fuzz" "$corpus" "$seeds/$name" \
        -max_total_time="$seconds" -print_final_stats=1 -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$build/findings/$name/" >"$build/logs/$name.log" 2>&1 || status=$?
    echo "$status" >"$build/logs/$name.status"
}
running=0
for name in "${harnesses[@]}"; do
    [ -x "$build/fuzz/${name}_fuzz" ] || { echo "fuzz/run.sh: no harness $name" >&2; exit 2; }
    run_one "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

found=0
for name in "${harnesses[@]}"; do
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$name.log" | tail -n 1)
    findings=$(find "$build/findings/$name" -type f | wc -l)
    status=$(cat "$build/logs/$name.status")
    printf '%-16s %12s inputs in %ss, %d finding(s)' "$name" "${runs:-?}" "$seconds" "$findings"
    # libFuzzer ends with 0 when its time is up; anything else is a finding,
    # or a harness that could not run (its log says which).
    [ "$status" -eq 0 ] || printf ', exit %s (build/fuzz/logs/%s.log)' "$status" "$name"
    printf '\n'
    [ "$findings" -eq 0 ] && [ "$status" -eq 0 ] || found=1
done
exit $found
