#!/usr/bin/env bash
# The installer is reproducible: built again from copies of its inputs with
# other file times, in another folder, it is the same file byte for byte.
#
#   nsis_reproducible.sh MAKENSIS SCRIPT STAGE ICON VERSION HOME_PAGE INSTALLER
set -euo pipefail
makensis=$1 script=$2 stage=$3 icon=$4 version=$5 home_page=$6 installer=$7
source "$(dirname "$0")/../../tools/script-ends.sh"
halvane_name_failures
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
halvane_on_exit cleanup

mkdir "$work/in"
cp "$stage/Halvane.exe" "$stage/Halvane.scr" "$icon" "$work/in/"
touch -d '2001-02-03 04:05:06' "$work/in/"*
"$makensis" -V1 -INPUTCHARSET UTF8 -DVERSION="$version" -DPROGRAM_DIR="$work/in" \
    -DICON="$work/in/$(basename "$icon")" -DHOME_PAGE="$home_page" -DOUTFILE="$work/again.exe" "$script"
if ! cmp "$installer" "$work/again.exe"; then
    echo "FAIL: the same inputs gave another installer" >&2
    exit 1
fi
echo "rebuilt from the same inputs: identical ($(stat -c %s "$installer") bytes)"
