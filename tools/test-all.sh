#!/usr/bin/env bash
# Builds both platforms and runs every test: the Linux build natively and the
# Windows build under Wine, both on a virtual display. At the end, a summary
# and, for each test that failed, the last lines of its output once more.
#
#   bash tools/test-all.sh      (no arguments; --help shows this text)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/command-line.sh
source tools/script-ends.sh
halvane_no_arguments "$@"
halvane_name_failures
source tools/xvfb-session.sh
source tools/test-failures.sh
halvane_on_exit halvane_forget_failures

halvane_wait bash tools/build-all.sh
echo "== Both builds done after $SECONDS s"

halvane_start_xvfb
halvane_start_wine

# At most 8 Linux tests at once, and as many as the machine has cores when it
# has fewer; Wine tests are a few processes each, so half as many of those,
# from 1 to 4. Tests that need the display to themselves are marked to run
# alone.
cores=$(nproc)
linux_jobs=$((cores < 8 ? cores : 8))
windows_jobs=$((cores / 2))
windows_jobs=$((windows_jobs < 1 ? 1 : windows_jobs > 4 ? 4 : windows_jobs))

status=0
echo "== Linux tests ($linux_jobs at once)"
halvane_ctest "Linux tests" build/linux --preset linux -j "$linux_jobs" || status=1
echo "== Windows tests (Wine, $windows_jobs at once) after $SECONDS s"
halvane_ctest "Windows tests (Wine)" build/windows --preset windows -j "$windows_jobs" || status=1
# The Linux picture tests once more on the layer's accelerated path (the path
# a GPU takes), into folders of their own beside the software path's.
echo "== Linux picture tests on the accelerated path after $SECONDS s"
HALVANE_D3D9_GL=accelerated halvane_ctest "Linux picture tests, accelerated path" build/linux \
    --preset linux -R '_pictures$' || status=1
# Every fuzz harness builds and runs a few seconds, so a change cannot break
# one unseen (fuzz/run.sh 600 is the real search).
echo "== Fuzz harnesses (5 s each) after $SECONDS s"
fuzz_status=0
HALVANE_FUZZ_JOBS=$cores halvane_wait fuzz/run.sh 5 || fuzz_status=$?
# Status 1: the logs of the harnesses that found something or ended early;
# 3: the build's log (fuzz/run.sh's exit statuses).
fuzz_logs=()
if [ "$fuzz_status" = 1 ]; then
    for log in build/fuzz/logs/*.status; do
        name=$(basename "$log" .status)
        if [ "$(cat "$log")" != 0 ] || [ -n "$(ls -A "build/fuzz/findings/$name" 2>/dev/null)" ]; then
            fuzz_logs+=("build/fuzz/logs/$name.log")
        fi
    done
elif [ "$fuzz_status" = 3 ]; then
    fuzz_logs=(build/fuzz/build.log)
fi
halvane_keep_file "Fuzz harnesses (5 s each)" "$fuzz_status" "${fuzz_logs[@]}"
[ "$fuzz_status" = 0 ] || status=1
echo "== All done after $SECONDS s"
halvane_show_failures
exit $status
