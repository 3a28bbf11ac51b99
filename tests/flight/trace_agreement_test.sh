#!/usr/bin/env bash
# The Windows build of halvane-trace, run under Wine, against the Linux build:
# the same route points and frame counters, and every float within 1e-5
# relative (or 1e-9 absolute for values near zero) over 6000 frames.
# Usage: trace_agreement_test.sh LINUX_TRACE WINDOWS_TRACE [EMULATOR...]
set -euo pipefail
source "$(dirname "$0")/../../tools/script-ends.sh"
halvane_name_failures
linux_trace=$1
windows_trace=$2
shift 2
if [ ! -x "$linux_trace" ]; then
    echo "FAIL: no Linux halvane-trace at $linux_trace." >&2
    echo "Build the Linux preset first, or point HALVANE_LINUX_TRACE at its binary." >&2
    exit 1
fi
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
halvane_on_exit cleanup
args=(--seed 20261219 --frames 6000 --walker)
"$linux_trace" "${args[@]}" > "$work/linux.csv"
"$@" "$windows_trace" "${args[@]}" | tr -d '\r' > "$work/windows.csv"

awk -F, '
    # Frame, the nine route coordinates and evalCount are whole numbers.
    BEGIN { exact[1] = 1; for (c = 19; c <= 27; ++c) exact[c] = 1; exact[29] = 1 }
    NR == FNR { linux[FNR] = $0; lines = FNR; next }
    {
        if (FNR > lines) { print "FAIL: Windows trace has extra line " FNR; bad = 1; exit }
        if (FNR == 1) {
            if ($0 != linux[1]) { print "FAIL: headers differ"; bad = 1; exit }
            columns = NF
            next
        }
        n = split(linux[FNR], l, ",")
        if (n != NF || NF != columns) { print "FAIL: line " FNR " has " NF " fields"; bad = 1; exit }
        for (c = 1; c <= NF; ++c) {
            if ($c == l[c]) continue
            ++differing
            if (c in exact) { print "FAIL: line " FNR " field " c ": " l[c] " vs " $c; bad = 1; exit }
            a = l[c] + 0; b = $c + 0
            d = a > b ? a - b : b - a
            s = (a < 0 ? -a : a); t = (b < 0 ? -b : b); if (t > s) s = t
            if (s > 0 && d / s > worst) worst = d / s
            if (d > 1e-5 * s && d > 1e-9) {
                print "FAIL: line " FNR " field " c ": " l[c] " vs " $c; bad = 1; exit
            }
        }
    }
    END {
        if (bad) exit 1
        if (FNR != lines) { print "FAIL: Windows trace has " FNR " lines, Linux " lines; exit 1 }
        printf "traces agree over %d frames: %d fields differ, largest relative difference %g\n",
            lines - 1, differing, worst
    }
' "$work/linux.csv" "$work/windows.csv"
