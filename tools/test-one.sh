#!/usr/bin/env bash
# Runs one test, or every test matching a ctest -R pattern, of one platform's
# build with the virtual display (and, for Windows, the fresh Wine prefix) it
# needs. Build first (tools/build-all.sh, or the platform's preset). At the
# end, a summary and each failed test's output once more, as in test-all.sh.
#
#   bash tools/test-one.sh linux|windows PATTERN [CTEST OPTIONS...]
#   e.g. bash tools/test-one.sh windows e2e_geometry
#        bash tools/test-one.sh linux 'picture' --repeat until-fail:3
#   bash tools/test-one.sh --help     this text
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/command-line.sh
source tools/script-ends.sh
case "${1:-}" in --help | -h) halvane_usage; exit 0 ;; esac
[ $# -ge 2 ] || halvane_bad_use "takes linux or windows and a PATTERN"
case $1 in linux | windows) ;; *) halvane_bad_use "no platform \"$1\" (linux or windows)" ;; esac
halvane_name_failures
platform=$1 pattern=$2
shift 2
if [ ! -f "build/$platform/CTestTestfile.cmake" ]; then
    echo "test-one: build/$platform is not built; run bash tools/build-all.sh first" >&2
    exit 2
fi

source tools/xvfb-session.sh
source tools/test-failures.sh
halvane_on_exit halvane_forget_failures
halvane_start_xvfb
[ "$platform" = windows ] && halvane_start_wine
status=0
halvane_ctest "$platform tests matching $pattern" "build/$platform" --preset "$platform" \
    -R "$pattern" --no-tests=error "$@" || status=$?
halvane_show_failures
exit $status
