# shellcheck shell=bash
# Sourced by the tools and test scripts: how a script ends, so that it never
# ends silently and never leaves a process behind.
#
#   halvane_name_failures  from here on, a command that ends the script under
#                          set -e (also inside a function, or in a command
#                          substitution whose failure ends it) prints the file,
#                          line, command and status on standard error, then
#                          what halvane_failure_notes prints when the script
#                          defines it (the output of the programs it ran).
#   halvane_on_exit [FUNCTION]  at the end, however it comes (exit, a failed
#                          step, SIGINT, SIGTERM, SIGHUP): FUNCTION (the
#                          script's own clean-up), then every process the
#                          script started that still runs is ended, then the
#                          virtual display and Wine prefix of xvfb-session.sh
#                          go. A signal ends the script at once also while it
#                          waits for a background job; a foreground command
#                          is waited for first, so long ones run as
#                          "halvane_wait COMMAND...".
#   halvane_wait COMMAND...  runs COMMAND in the background and waits for it:
#                          its status, and a signal to the script acts at once.
#                          (Its standard input is /dev/null, as for any
#                          background job.)
#   halvane_end_started    ends every descendant of the script: children,
#                          their children and so on (the guard's sleep inside a
#                          subshell too), TERM first, KILL after 5 s.

halvane_name_failures() {
    set -o errtrace
    trap 'halvane_failed_step "$?" "$BASH_COMMAND" "${BASH_SOURCE[0]:-$0}" "$LINENO"' ERR
}

halvane_failed_step() {
    local status=$1 command=$2 file=$3 line=$4
    # Only where set -e is on: elsewhere (a command substitution, a script
    # without -e) a failed command ends nothing. A subshell that a signal
    # ended is being ended by the script itself.
    [[ $- == *e* ]] || return 0
    [ "$BASHPID" = "$$" ] || [ "$status" -lt 128 ] || return 0
    echo "FAIL: $(basename "$file") line $line: \"$command\" ended with status $status" >&2
    if declare -F halvane_failure_notes >/dev/null; then
        trap - ERR
        halvane_failure_notes >&2 || true
    fi
}

halvane_on_exit() {
    halvane_exit_function=${1:-}
    trap halvane_exit_steps EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
}

halvane_exit_steps() {
    local status=$?
    set +e
    trap - ERR INT TERM HUP
    [ -n "${halvane_exit_function:-}" ] && "$halvane_exit_function"
    halvane_end_started
    declare -F halvane_stop_session >/dev/null && halvane_stop_session
    return "$status"
}

halvane_wait() {
    "$@" &
    wait $!
}

# halvane_descendants PID: sets halvane_found to every live descendant of PID,
# parents before their children.
halvane_descendants() {
    local -A children=()
    local stat line rest pid parent
    for stat in /proc/[0-9]*/stat; do
        { read -r line <"$stat"; } 2>/dev/null || continue
        pid=${line%% *}
        rest=${line##*) } # state, parent, ... (the name may hold ") ")
        [ "${rest%% *}" = Z ] && continue
        parent=${rest#* }
        parent=${parent%% *}
        children[$parent]+=" $pid"
    done
    halvane_found=()
    local queue=("$1") next child
    while [ ${#queue[@]} -gt 0 ]; do
        next=${queue[0]}
        queue=("${queue[@]:1}")
        for child in ${children[$next]:-}; do
            [ "$child" = "$BASHPID" ] && continue
            halvane_found+=("$child")
            queue+=("$child")
        done
    done
}

halvane_end_started() {
    local pids i pid alive line rest
    halvane_descendants $$
    pids=("${halvane_found[@]}")
    [ ${#pids[@]} -gt 0 ] || return 0
    kill -TERM "${pids[@]}" 2>/dev/null
    for ((i = 0; i < 50; i++)); do
        alive=()
        for pid in "${pids[@]}"; do
            { read -r line <"/proc/$pid/stat"; } 2>/dev/null || continue
            rest=${line##*) }
            [ "${rest%% *}" = Z ] || alive+=("$pid")
        done
        [ ${#alive[@]} -gt 0 ] || return 0
        pids=("${alive[@]}")
        sleep 0.1
    done
    kill -KILL "${pids[@]}" 2>/dev/null
    return 0
}

# Run rather than sourced: its usage, or what it is for.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    source "$(dirname "$0")/command-line.sh"
    case "${1:-}" in --help | -h) halvane_usage; exit 0 ;; esac
    halvane_bad_use "is sourced by other scripts, not run"
fi
