#!/usr/bin/env bash
# halvane-trace's command line: the exact CSV shape, the picture, repeatable
# runs for one seed, the usage on --help and -h, and exit status 2 with one
# line saying why on bad arguments.
# Usage: trace_cli_test.sh TRACE [EMULATOR...]
set -uo pipefail
trace=$1
shift
emulator=("$@")
work=$(mktemp -d) || { echo "FAIL: cannot make a work directory" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

header='frame,d,lookX,lookY,Fx,Fy,Fz,Ux,Uy,Uz,Ex,Ey,Ez,Tx,Ty,Tz,sunAngle'
walker_header="$header,t,R0x,R0z,R0y,R1x,R1z,R1y,R2x,R2z,R2y,bankGain,evalCount"

"${emulator[@]}" "$trace" --seed 5 --frames 3 | tr -d '\r' > "$work/plain.csv" || fail "plain run"
[ "$(head -1 "$work/plain.csv")" = "$header" ] || fail "header: $(head -1 "$work/plain.csv")"
[ "$(tail -n +2 "$work/plain.csv" | cut -d, -f1 | tr '\n' ' ')" = "1 2 3 " ] || fail "frame numbers"
awk -F, 'NR > 1 && NF != 17 { bad = 1 } END { exit bad }' "$work/plain.csv" || fail "17 columns"

"${emulator[@]}" "$trace" --seed 5 --frames 3 --walker | tr -d '\r' > "$work/walker.csv" ||
    fail "walker run"
[ "$(head -1 "$work/walker.csv")" = "$walker_header" ] || fail "walker header"
awk -F, 'NR > 1 && NF != 29 { bad = 1 } END { exit bad }' "$work/walker.csv" || fail "29 columns"
# The walker columns extend the same rows.
[ "$(cut -d, -f1-17 "$work/walker.csv")" = "$(cat "$work/plain.csv")" ] || fail "walker rows"

"${emulator[@]}" "$trace" --seed 5 --frames 3 | tr -d '\r' | cmp -s - "$work/plain.csv" ||
    fail "same seed, different output"
"${emulator[@]}" "$trace" --seed 6 --frames 3 | tr -d '\r' | cmp -s - "$work/plain.csv" &&
    fail "different seeds, same output"

"${emulator[@]}" "$trace" --seed 1 --frames 500 --rate 1 --svg "$work/flight.svg" > /dev/null ||
    fail "svg run"
head -c 4 "$work/flight.svg" 2>/dev/null | grep '<svg' >/dev/null || fail "svg file"
grep -q '</svg>' "$work/flight.svg" 2>/dev/null || fail "svg end"

for bad in "--frames" "--frames -1" "--frames 12x" "--seed abc" "--seed 4294967296" "--rate 0" \
    "--rate nan" "--bogus" "extra"; do
    # shellcheck disable=SC2086
    "${emulator[@]}" "$trace" $bad > "$work/out" 2> "$work/err"
    status=$?
    [ "$status" -eq 2 ] || fail "'$bad' exited with $status"
    [ "$(tr -d '\r' <"$work/err" | grep -c '^halvane-trace: .*--help shows the usage')" = 1 ] &&
        [ "$(wc -l <"$work/err")" = 1 ] || fail "'$bad' did not say why in one line: $(cat "$work/err")"
    [ -s "$work/out" ] && fail "'$bad' printed to standard output"
done

for help in --help -h; do
    "${emulator[@]}" "$trace" "$help" | grep 'usage: halvane-trace' >/dev/null || fail "$help"
done

[ "$failures" -eq 0 ] && echo "trace command line: all checks passed"
exit $((failures > 0))
