#!/usr/bin/env bash
# Builds both platforms and runs every test: the Linux build natively and the
# Windows build under Wine, both on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-all.sh
echo "== Both builds done after $SECONDS s"

source tools/xvfb-session.sh
trap halvane_stop_session EXIT
halvane_start_xvfb
halvane_start_wine

# As many tests at once as the machine has cores for: a Wine test is a few
# processes of its own, so half as many of those. Tests that need the display
# to themselves are marked to run alone.
cores=$(nproc)
linux_jobs=$((cores < 8 ? cores : 8))
windows_jobs=$((cores / 2))
windows_jobs=$((windows_jobs < 1 ? 1 : windows_jobs > 4 ? 4 : windows_jobs))

status=0
echo "== Linux tests ($linux_jobs at once)"
ctest --preset linux -j "$linux_jobs" || status=1
echo "== Windows tests (Wine, $windows_jobs at once) after $SECONDS s"
ctest --preset windows -j "$windows_jobs" || status=1
# The Linux picture tests once more on the layer's accelerated path (the path
# a GPU takes), into folders of their own beside the software path's.
echo "== Linux picture tests on the accelerated path after $SECONDS s"
HALVANE_D3D9_GL=accelerated ctest --preset linux -R '_pictures$' || status=1
# Every fuzz harness builds and runs a few seconds, so a change cannot break
# one unseen (fuzz/run.sh 600 is the real search).
echo "== Fuzz harnesses (5 s each) after $SECONDS s"
HALVANE_FUZZ_JOBS=$cores fuzz/run.sh 5 || status=1
echo "== All done after $SECONDS s"
exit $status
