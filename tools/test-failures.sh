# shellcheck shell=bash
# Sourced by tools/test-all.sh and tools/test-one.sh: the output of every test
# that failed, shown again at the very end of the run, after a summary, so
# that a log cut to its last part (as CI keeps of a failed run) still holds
# what each failed test printed.
#
#   halvane_ctest LABEL BUILD ARGS...  runs "ctest ARGS..." on the tests of
#                          BUILD (in the background, waited for: see
#                          halvane_wait), notes the run under LABEL and keeps a
#                          copy of its log (ctest's Testing/Temporary/LastTest.log
#                          holds every test's whole output, and the next run in
#                          BUILD replaces it); ctest's status
#   halvane_keep_file LABEL STATUS [FILE...]  notes a step that is no ctest
#                          run, with its status and, when it failed, its logs
#   halvane_show_failures  the summary (one line a run), then the last
#                          $halvane_failure_lines (300) lines of each failed
#                          test's output, between the lines
#                          "== Output of the failed tests" and
#                          "== End of the failed tests' output"
#                          (.ci/run finds them there)
halvane_failure_dir=$(mktemp -d)
halvane_failure_lines=300
halvane_failure_runs=()
# Between the fields of an entry of halvane_failure_runs (a label may hold "|").
halvane_failure_separator=$'\x1f'

halvane_ctest() {
    local label=$1 build=$2 status=0 n=${#halvane_failure_runs[@]}
    shift 2
    local temporary=$build/Testing/Temporary failed=""
    # A run where every test passes leaves the last list of failures as it was.
    rm -f "$temporary/LastTestsFailed.log"
    halvane_wait ctest "$@" || status=$?
    if [ "$status" -ne 0 ] && [ -f "$temporary/LastTestsFailed.log" ]; then
        cp "$temporary/LastTest.log" "$halvane_failure_dir/$n.log" 2>/dev/null || true
        failed=$(cut -d: -f2- "$temporary/LastTestsFailed.log" | tr '\n' ' ')
    fi
    halvane_failure_runs+=("$label$halvane_failure_separator$status$halvane_failure_separator""ctest$halvane_failure_separator${failed% }")
    return "$status"
}

halvane_keep_file() {
    local label=$1 status=$2 n=${#halvane_failure_runs[@]} file names=""
    shift 2
    mkdir -p "$halvane_failure_dir/$n"
    if [ "$status" -ne 0 ]; then
        for file in "$@"; do
            cp "$file" "$halvane_failure_dir/$n/" 2>/dev/null && names+=" $(basename "$file")"
        done
    fi
    halvane_failure_runs+=("$label$halvane_failure_separator$status$halvane_failure_separator""files$halvane_failure_separator${names# }")
}

# The output of test NAME in the ctest log FILE: the lines between its
# "Output:" rule and "<end of output>".
halvane_test_output() {
    awk -v name="$2" '
        $0 ~ /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); mine = ($0 == name); state = 0; next }
        mine && state == 0 && $0 == "Output:" { state = 1; next }
        mine && state == 1 { state = 2; next }
        mine && state == 2 && $0 == "<end of output>" { mine = 0; next }
        mine && state == 2 { print }' "$1"
}

halvane_show_failures() {
    local n entry label status kind failed any=0 name file
    echo "== Summary"
    for n in "${!halvane_failure_runs[@]}"; do
        IFS=$halvane_failure_separator read -r label status kind failed <<<"${halvane_failure_runs[$n]}"
        if [ "$status" -eq 0 ]; then
            echo "$label: passed"
        elif [ -n "$failed" ]; then
            echo "$label: FAILED (exit $status): $failed"
            any=1
        else
            echo "$label: FAILED (exit $status)"
            any=1
        fi
    done
    [ "$any" = 1 ] || return 0
    echo "== Output of the failed tests (the last $halvane_failure_lines lines of each)"
    for n in "${!halvane_failure_runs[@]}"; do
        IFS=$halvane_failure_separator read -r label status kind failed <<<"${halvane_failure_runs[$n]}"
        [ "$status" -ne 0 ] || continue
        if [ "$kind" = ctest ]; then
            if [ -z "$failed" ] || [ ! -f "$halvane_failure_dir/$n.log" ]; then
                echo "--- $label: ctest ended with $status before any test failed (its output is above)"
                continue
            fi
            for name in $failed; do
                echo "--- $label: $name"
                halvane_test_output "$halvane_failure_dir/$n.log" "$name" >"$halvane_failure_dir/output"
                if [ -s "$halvane_failure_dir/output" ]; then
                    tail -n "$halvane_failure_lines" "$halvane_failure_dir/output"
                else
                    # A test ctest could not start (its program missing) has an
                    # empty output in the log; ctest said why as it ran.
                    echo "(no output: it printed nothing, or ctest could not start it, as ctest said above)"
                fi
            done
        else
            [ -n "$failed" ] || echo "--- $label: no log (its output is above)"
            for file in $failed; do
                echo "--- $label: $file"
                tail -n "$halvane_failure_lines" "$halvane_failure_dir/$n/$file"
            done
        fi
    done
    echo "== End of the failed tests' output"
}

# For the EXIT steps: the kept copies go.
halvane_forget_failures() { rm -rf "$halvane_failure_dir"; }

# Run rather than sourced: its usage, or what it is for.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    rmdir "$halvane_failure_dir"
    source "$(dirname "$0")/command-line.sh"
    case "${1:-}" in --help | -h) halvane_usage; exit 0 ;; esac
    halvane_bad_use "is sourced by other scripts, not run"
fi
