# shellcheck shell=bash
# Sourced by the scripts in tools/, fuzz/run.sh and .ci/run for their command
# lines, so that all of them answer alike: --help or -h prints the script's
# header comment (its usage) on standard output and ends with status 0; a
# wrong argument, a missing value or a number that is none ends the script
# with one line on standard error and status 2, before it does anything.
#
#   halvane_usage                          the header comment of the script
#   halvane_bad_use MESSAGE                "NAME: MESSAGE (...)", status 2
#   halvane_value "$@"                     the option in $1 has a value after it
#   halvane_whole WHAT VALUE [LEAST [MOST]]  VALUE is a whole number in range
#   halvane_whole_list WHAT VALUE [LEAST [MOST]]  comma-separated whole numbers
#   halvane_no_arguments "$@"              a script that takes none
#
# NAME is halvane_script when the script set it, else its file name without
# ".sh".

# The header comment: the comment lines from the top (less "#!" and
# shellcheck's), without their "#" marks, up to the first line of code.
halvane_usage() {
    awk '/^#!|^# shellcheck/ { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"
}

halvane_bad_use() {
    echo "${halvane_script:-$(basename "$0" .sh)}: $* (--help shows the usage)" >&2
    exit 2
}

# halvane_value "$@": the script's arguments from an option on hold a value
# after the option.
halvane_value() {
    [ $# -ge 2 ] || halvane_bad_use "$1 needs a value"
}

halvane_whole() {
    local what=$1 value=$2 least=${3:-0} most=${4:-999999999}
    if ! [[ $value =~ ^[0-9]{1,10}$ ]] || ((10#$value < least || 10#$value > most)); then
        halvane_bad_use "$what: \"$value\" is not a whole number from $least to $most"
    fi
}

halvane_whole_list() {
    local what=$1 value=$2 item
    [[ $value =~ ^[^,]+(,[^,]+)*$ ]] || halvane_bad_use "$what: \"$value\" is not a comma-separated list"
    for item in ${value//,/ }; do halvane_whole "$what" "$item" "${@:3}"; done
}

halvane_no_arguments() {
    case "${1:-}" in
    "") ;;
    --help | -h)
        halvane_usage
        exit 0
        ;;
    *) halvane_bad_use "takes no arguments, not \"$1\"" ;;
    esac
}

# Run rather than sourced: its usage, or what it is for.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in --help | -h) halvane_usage; exit 0 ;; esac
    halvane_bad_use "is sourced by other scripts, not run"
fi
