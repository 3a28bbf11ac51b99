#!/usr/bin/env bash
# Runs one test, or every test matching a ctest -R pattern, of one platform's
# build with the virtual display (and, for Windows, the fresh Wine prefix) it
# needs. Build first (tools/build-all.sh, or the platform's preset).
#
#   bash tools/test-one.sh linux|windows PATTERN [CTEST OPTIONS...]
#   e.g. bash tools/test-one.sh windows e2e_geometry
#        bash tools/test-one.sh linux 'picture' --repeat until-fail:3
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ] || { [ "$1" != linux ] && [ "$1" != windows ]; }; then
    echo "usage: bash tools/test-one.sh linux|windows PATTERN [CTEST OPTIONS...]" >&2
    exit 2
fi
platform=$1 pattern=$2
shift 2
if [ ! -f "build/$platform/CTestTestfile.cmake" ]; then
    echo "test-one: build/$platform is not built; run bash tools/build-all.sh first" >&2
    exit 2
fi

source tools/xvfb-session.sh
trap halvane_stop_session EXIT
halvane_start_xvfb
[ "$platform" = windows ] && halvane_start_wine
ctest --preset "$platform" -R "$pattern" --no-tests=error "$@"
