#!/usr/bin/env bash
# Builds both platforms: Linux first (its host tools make the assets the
# Windows build packs), then the mingw-w64 cross build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
