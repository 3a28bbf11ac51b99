#!/usr/bin/env bash
# The same pictures from our Direct3D layer and from Wine's Direct3D 9: the
# Linux halvane-d3dtest and the Windows one under Wine each draw frames 0
# (toward the sun) and 500 (the lit planet); every pair must agree with a
# PSNR of at least 35 dB.
#
# Usage: wine_agreement_test.sh LINUX_D3DTEST WINDOWS_D3DTEST [EMULATOR...]
set -euo pipefail
source "$(dirname "$0")/../../tools/script-ends.sh"
halvane_name_failures
linux=$1
windows=$2
shift 2
emulator=("$@")
[ ${#emulator[@]} -gt 0 ] || emulator=(wine)
if [ ! -x "$linux" ]; then
    echo "FAIL: no Linux halvane-d3dtest at $linux (build the Linux tree first)" >&2
    exit 1
fi
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
halvane_on_exit cleanup
status=0
for start in 0 500; do
    "$linux" --start "$start" --shot "$work/linux-$start.png"
    timeout 300 "${emulator[@]}" "$windows" --start "$start" --shot "$work/wine-$start.png"
    psnr=$(compare -metric PSNR "$work/linux-$start.png" "$work/wine-$start.png" null: 2>&1 || true)
    echo "frame $start: PSNR $psnr dB"
    if [ "$psnr" != "inf" ] && ! awk -v p="$psnr" 'BEGIN { exit !(p + 0 >= 35) }'; then
        echo "frame $start: the pictures differ (PSNR below 35 dB)"
        mkdir -p /tmp/halvane-d3d9-agreement
        cp "$work"/*-"$start".png /tmp/halvane-d3d9-agreement/
        status=1
    fi
done
exit $status
