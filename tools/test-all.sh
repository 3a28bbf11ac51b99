#!/usr/bin/env bash
# Builds both platforms and runs every test: the Linux build natively and the
# Windows build under Wine, both on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-all.sh

source tools/xvfb-session.sh
trap halvane_stop_session EXIT
halvane_start_xvfb
halvane_start_wine

status=0
echo "== Linux tests"
ctest --preset linux || status=1
echo "== Windows tests (Wine)"
ctest --preset windows || status=1
exit $status
