#!/usr/bin/env bash
# The Debian package follows the prefix when a build tree is configured again:
# a tree configured with the default prefix (/usr/local) builds its package,
# is configured again with /usr and builds the package anew, and then every
# file of the package lies under /usr, none under /usr/local, and the
# programs look for their Direct3D layer in /usr's library directory. A
# library directory set by hand stays as it was set across a change of
# prefix, and a configure that changes the prefix alone makes the package anew.
#
#   deb_prefix.sh SOURCE TREE
#
# TREE is the build tree it configures and builds (only what the package
# needs: no tests, no benchmarks); it is kept for the next run.
set -euo pipefail
source_dir=$1 tree=$2
source "$source_dir/tools/script-ends.sh"
halvane_name_failures
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
halvane_on_exit cleanup

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# configure ARGS...: the tree configured with these settings.
configure() {
    cmake -S "$source_dir" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DHALVANE_BUILD_TESTS=OFF -DHALVANE_BUILD_BENCHMARKS=OFF "$@" >"$work/configure.out" 2>&1 ||
        { cat "$work/configure.out" >&2; fail "configure $* failed"; }
}
# cached NAME: the tree's cache entry.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$tree/CMakeCache.txt"; }
build_package() {
    cmake --build "$tree" --target halvane_deb >"$work/build.out" 2>&1 ||
        { tail -n 40 "$work/build.out" >&2; fail "building halvane_deb failed"; }
    deb=$(ls "$tree"/packages/halvane_*.deb 2>/dev/null | head -n 1 || true)
    [ -n "$deb" ] || fail "halvane_deb made no package in $tree/packages"
}

# A first configure, as a newcomer makes one: the default prefix.
start=$SECONDS
configure -UCMAKE_INSTALL_LIBDIR -UHALVANE_LIBRARY_DIR -UHALVANE_LIBRARY_DIR_OF_PREFIX \
    -DCMAKE_INSTALL_PREFIX=/usr/local
[ "$(cached HALVANE_LIBRARY_DIR)" = /usr/local/lib/halvane ] ||
    fail "with the prefix /usr/local the library directory is $(cached HALVANE_LIBRARY_DIR)"
build_package
first_time=$(stat -c %Y "$deb")
echo "prefix /usr/local: package built after $((SECONDS - start)) s"

# Configured again for /usr: the library directory follows, the package is made anew.
sleep 1 # a second apart, so that a package made anew has another file time
step=$SECONDS
configure -DCMAKE_INSTALL_PREFIX=/usr
libdir=$(cached HALVANE_LIBRARY_DIR)
case $libdir in
/usr/lib/halvane | /usr/lib/*-*/halvane) ;;
*) fail "with the prefix /usr the library directory is $libdir, not /usr's" ;;
esac
build_package
[ "$(stat -c %Y "$deb")" != "$first_time" ] || fail "halvane_deb did not make the package anew"
echo "prefix /usr: package made anew after $((SECONDS - step)) s, the layer's directory $libdir"

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/files"
grep -q "^$libdir/libhalvane-d3d9.so\$" "$work/files" || fail "the package holds no $libdir/libhalvane-d3d9.so"
stray=$(grep -v -e '^/$' -e '^/usr/$' -e '^/usr/' "$work/files" || true)
stray+=$(grep '^/usr/local/' "$work/files" || true)
[ -z "$stray" ] || fail "the package for /usr holds files elsewhere: $stray"
echo "all $(grep -c -v '/$' "$work/files") files of the package lie under /usr, none under /usr/local"

# The programs look for the layer in the new directory: unpacked away from
# it and run without a display, each says where it looked (when this system
# has the layer there, it loads it instead, and the name in the program is
# checked alone). The prompt that follows answers Yes and starts xdg-open:
# a stand-in here.
dpkg-deb -x "$deb" "$work/unpacked"
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
for program in halvane halvane-scr; do
    unpacked=$work/unpacked/usr/bin/$program
    grep -a -q "$libdir" "$unpacked" || fail "$program does not name $libdir"
    grep -a -q /usr/local/lib/halvane "$unpacked" && fail "$program still names /usr/local/lib/halvane"
    [ -e "$libdir/libhalvane-d3d9.so" ] && continue
    DISPLAY= PATH=$work/bin:$PATH timeout 60 "$unpacked" /s >"$work/run.out" 2>&1 || true
    grep -F "is neither in $work/unpacked/usr/bin nor in $libdir" "$work/run.out" >/dev/null ||
        { cat "$work/run.out" >&2; fail "$program did not look for its layer in $libdir"; }
done
echo "the programs look for their layer in $libdir"

# A directory set by hand stays through a change of prefix; the package is
# made anew for the new prefix though no program changed.
configure -DCMAKE_INSTALL_PREFIX=/opt/halvane -DHALVANE_LIBRARY_DIR=/opt/halvane/layer
build_package
first_time=$(stat -c %Y "$deb")
sleep 1
configure -DCMAKE_INSTALL_PREFIX=/opt
[ "$(cached HALVANE_LIBRARY_DIR)" = /opt/halvane/layer ] ||
    fail "the library directory set by hand became $(cached HALVANE_LIBRARY_DIR) with a new prefix"
build_package
[ "$(stat -c %Y "$deb")" != "$first_time" ] ||
    fail "halvane_deb did not make the package anew after a configure that changed only the prefix"
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/files"
for wanted in /opt/bin/halvane /opt/halvane/layer/libhalvane-d3d9.so; do
    grep -q "^$wanted\$" "$work/files" || fail "the package for /opt holds no $wanted"
done
grep -q '^/opt/halvane/bin/' "$work/files" && fail "the package for /opt still holds /opt/halvane/bin"
echo "a library directory set by hand stays, and the package follows the prefix alone;" \
    "all done after $((SECONDS - start)) s"
