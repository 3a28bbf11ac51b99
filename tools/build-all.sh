#!/usr/bin/env bash
# Builds both platforms: Linux first (its host tools make the assets the
# Windows build packs), then the mingw-w64 cross build.
#
#   bash tools/build-all.sh     (no arguments; --help shows this text)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/command-line.sh
source tools/script-ends.sh
halvane_no_arguments "$@"
halvane_name_failures
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
