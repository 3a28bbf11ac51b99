#!/usr/bin/env bash
# The program's test aid with files that are not its own: a named pipe, a
# directory or a missing folder where a picture or the report should go, and
# a frame count past what it holds. Each case must end by itself within a
# generous bound (a named pipe used to freeze the saver for ever), say on
# standard error which file it could not write, and still write the rest.
# Usage: aid_files.sh CASE PROGRAM RUNNER ("wine" for the Windows build, or empty)
set -uo pipefail
case_name=$1 program=$2 runner=${3:-}
# shellcheck source=tests/e2e/e2e_helpers.sh
source "$(dirname "$0")/e2e_helpers.sh"

# The path as the program sees it.
native() { if [ -n "$runner" ]; then winepath -w "$1" 2>/dev/null; else echo "$1"; fi; }

pictures=$work/pictures report=$work/report.txt frames=""
mkdir -p "$pictures"
case $case_name in
pipes) # a reader never comes: opening either for writing would wait for ever
    mkfifo "$pictures/frame-1.png" "$work/report.fifo"
    report=$work/report.fifo
    expect=("cannot write the picture .*frame-1.png" "cannot write the report .*report.fifo")
    written=("$pictures/frame-3.png") ;;
missing_folder)
    pictures=$work/missing
    expect=("cannot write the picture .*missing.frame-1.png")
    written=("$report") ;;
report_directory)
    report=$work/pictures
    expect=("cannot write the report .*pictures")
    written=("$pictures/frame-1.png" "$pictures/frame-3.png") ;;
frames_out_of_range) # 4294967297 used to wrap to 1
    frames=4294967297
    expect=("HALVANE_FRAMES: 4294967297 is out of range")
    written=("$pictures/frame-3.png" "$report") ;;
*) fail "no case $case_name" ;;
esac

export HALVANE_SEED=3 HALVANE_WINDOW=320x240 HALVANE_CAPTURE=1,3
HALVANE_CAPTURE_DIR=$(native "$pictures") HALVANE_REPORT=$(native "$report")
export HALVANE_CAPTURE_DIR HALVANE_REPORT
[ -z "$frames" ] || export HALVANE_FRAMES=$frames
start_program saver "$program" /s
finishes "$started" $((60 * slow)) || fail "the saver did not end by itself within $((60 * slow)) s"
for line in "${expect[@]}"; do
    output_has "$work/saver.out" "halvane: $line" || fail "no message matching \"$line\""
done
for file in "${written[@]}"; do
    [ -f "$file" ] && [ -s "$file" ] || fail "$file was not written"
done
if [ "$case_name" = pipes ]; then
    [ -p "$work/report.fifo" ] && [ -p "$pictures/frame-1.png" ] || fail "a named pipe was replaced"
fi
echo "ok [$case_name]"
