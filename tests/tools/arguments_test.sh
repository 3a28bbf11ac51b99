#!/usr/bin/env bash
# The command lines of the scripts and programs the README names: --help and
# -h print the usage on standard output and end with 0; a wrong argument, a
# missing value or a number that is none ends with one line on standard error
# and status 2, and nothing on standard output. No case may start any work:
# the commands that work would run first (cmake, ctest, Xvfb, Wine, sudo, a
# compiler...) are stand-ins here that fail the case loudly when reached.
#
#   arguments_test.sh SOURCE HALVANE HALVANE_SCR HALVANE_TRACE ASSETGEN D3DTEST
set -uo pipefail
source_dir=$1
declare -A programs=([halvane]=$2 [halvane-scr]=$3 [halvane-trace]=$4 [assetgen]=$5
    [halvane-d3dtest]=$6)
work=$(mktemp -d) || { echo "FAIL: cannot make a work directory" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT

# The stand-ins, first on the path.
mkdir -p "$work/bin" "$work/cwd"
for name in cmake ctest ninja Xvfb wine wineserver wineboot sudo apt-get debootstrap unshare \
    cc gcc clang clang++ taskset xdotool dpkg nice timeout; do
    printf '#!/bin/sh\necho "arguments test: reached %s $*" >&2\nexit 97\n' "$name" >"$work/bin/$name"
    chmod +x "$work/bin/$name"
done
export PATH=$work/bin:$PATH

# WHAT|ARGUMENTS|STATUS|ENVIRONMENT: WHAT is a script (from the source root)
# or a program above; the arguments split at spaces; STATUS 0 (usage on
# standard output) or 2 (one line on standard error). A host window that the
# saver cannot start in ("-window-id" without a window, or with none there)
# is a failed start instead, exit code 0 with its line: e2e_bad_hack_host.
cases=(
    'tools/benchmark.sh|--frames|2'
    'tools/benchmark.sh|--frames abc|2'
    'tools/benchmark.sh|--frames 0|2'
    'tools/benchmark.sh|--runs 1x|2'
    'tools/benchmark.sh|--only full,bogus|2'
    'tools/benchmark.sh|--two-cores 1|2'
    'tools/benchmark.sh|--two-cores 3,3|2'
    'tools/benchmark.sh|--two-cores 0,100000|2'
    'tools/benchmark.sh|--program /nonexistent|2'
    'tools/benchmark.sh|--glplanet-mode flat|2'
    'tools/benchmark.sh|--glplanet-mode|2'
    'tools/benchmark.sh|--frames 30 --help|0'
    'tools/frame-scan.sh|--frames -5|2'
    'tools/frame-scan.sh|--seeds 7,x|2'
    'tools/frame-scan.sh|--seeds 7,,11|2'
    'tools/frame-scan.sh|--windows 640|2'
    'tools/frame-scan.sh|--cores 2,three|2'
    'tools/frame-scan.sh|--lanes 0|2'
    'tools/frame-scan.sh|--first-core x|2'
    'tools/frame-scan.sh|--views maybe|2'
    'tools/frame-scan.sh|--keep|2'
    'tools/frame-pictures.sh||2'
    'tools/frame-pictures.sh|capture|2'
    'tools/frame-pictures.sh|compare /tmp|2'
    'tools/frame-pictures.sh|snap out|2'
    'tools/frame-pictures.sh|capture out|2|FRAMES=1,x'
    'tools/frame-pictures.sh|capture out|2|SEED=-1'
    'tools/frame-pictures.sh|capture out|2|ONLY=mac'
    'tools/measure-wine-speed.sh|x|2'
    'tools/measure-wine-speed.sh|3 0|2'
    'tools/measure-wine-speed.sh|3 90 1|2'
    'tools/measure-wine-speed.sh|3 90|2|PIN=all'
    'tools/test-one.sh||2'
    'tools/test-one.sh|linux|2'
    'tools/test-one.sh|macos picture|2'
    'tools/test-in-debian.sh||2'
    'tools/test-in-debian.sh|--net|2'
    'tools/test-in-debian.sh|sid|2'
    'tools/test-in-debian.sh|trixie a b|2'
    'tools/wine-aniso-stall.sh|/nonexistent|2'
    'tools/wine-aniso-stall.sh|a b|2'
    'tools/run.sh|now|2'
    'tools/build-all.sh|--release|2'
    'tools/setup-debian.sh|-y|2'
    'tools/test-all.sh|linux|2'
    'tools/xvfb-session.sh||2'
    'tools/command-line.sh||2'
    'tools/script-ends.sh||2'
    'tools/test-failures.sh||2'
    'fuzz/run.sh|--bogus|2'
    'fuzz/run.sh|10s|2'
    'fuzz/run.sh|0|2'
    'fuzz/run.sh|30 nosuch|2'
    'fuzz/run.sh|30|2|HALVANE_FUZZ_JOBS=x'
    '.ci/run|--bogus|2'
    '.ci/run|a b|2'
    'halvane|--help|0'
    'halvane|-h|0'
    'halvane-scr|--help|0'
    'halvane-scr|-h|0'
    'halvane-trace|--help|0'
    'halvane-trace|-h|0'
    'halvane-trace|--frames 1x|2'
    'halvane-trace|--bogus|2'
    'assetgen|--help|0'
    'assetgen|-h|0'
    'assetgen|--seed|2'
    'assetgen|--seed 12x|2'
    'assetgen|--quality best|2'
    'assetgen|--bogus|2'
    'halvane-d3dtest|--help|0'
    'halvane-d3dtest|-h|0'
    'halvane-d3dtest|--width|2'
    'halvane-d3dtest|--width 1x|2'
    'halvane-d3dtest|--frames -1|2'
    'halvane-d3dtest|--samples 3|2'
    'halvane-d3dtest|--bogus|2'
)
# Every script of tools/, fuzz/run.sh and .ci/run answers --help and -h, and
# an unknown option.
for script in "$source_dir"/tools/*.sh "$source_dir/fuzz/run.sh" "$source_dir/.ci/run"; do
    script=${script#"$source_dir/"}
    cases+=("$script|--help|0" "$script|-h|0" "$script|--no-such-option|2")
done

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
for entry in "${cases[@]}"; do
    IFS='|' read -r what arguments expected environment <<<"$entry"
    if [ -n "${programs[$what]:-}" ]; then
        command=("${programs[$what]}")
    else
        command=(bash "$source_dir/$what")
    fi
    # shellcheck disable=SC2206
    words=($arguments)
    # A generous bound for a case that started something after all (the real
    # timeout: the one on the path is a stand-in).
    # shellcheck disable=SC2086
    (cd "$work/cwd" && exec /usr/bin/timeout -k 5 60 env $environment "${command[@]}" "${words[@]}") \
        </dev/null >"$work/stdout" 2>"$work/stderr"
    status=$?
    [ "$status" = 124 ] && echo "(ended after 60 s)" >>"$work/stderr"
    name="$environment${environment:+ }$what $arguments"
    if [ "$status" != "$expected" ]; then
        fail "$name: status $status, not $expected; it wrote: $(head -c 600 "$work/stderr")"
    elif [ "$expected" = 0 ]; then
        [ -s "$work/stdout" ] || fail "$name: no usage on standard output"
        [ -s "$work/stderr" ] && fail "$name: wrote to standard error: $(head -c 300 "$work/stderr")"
    else
        [ -s "$work/stdout" ] && fail "$name: wrote to standard output: $(head -c 300 "$work/stdout")"
        [ "$(wc -l <"$work/stderr")" = 1 ] || fail "$name: not one line on standard error: $(cat "$work/stderr")"
    fi
done
[ "$failures" -eq 0 ] && echo "all ${#cases[@]} command lines answered as expected"
exit $((failures > 0))
