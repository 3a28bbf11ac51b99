#!/usr/bin/env bash
# Installs everything Halvane needs to build both platforms and run its tests
# on Debian 12 (bookworm) and Debian 13 (trixie), also on a minimal root
# (debootstrap --variant=minbase): names that follow the release's default
# (libclang-rt-dev, not libclang-rt-14-dev) where Debian has them. As root it
# installs directly; as another user it runs itself again through sudo.
#
#   bash tools/setup-debian.sh  (no arguments; --help shows this text)
set -euo pipefail
source "$(dirname "$0")/command-line.sh"
source "$(dirname "$0")/script-ends.sh"
halvane_no_arguments "$@"
halvane_name_failures
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "setup-debian: installing packages needs root: run this as root, or install sudo" >&2
        exit 1
    fi
    exec sudo bash "$0" "$@"
fi

packages=(
    # Native build and tests
    cmake ninja-build g++ make pkg-config clang-format googletest libbenchmark-dev
    # Assets
    libjpeg62-turbo-dev libpng-dev zlib1g-dev libsquish-dev libfreetype-dev fonts-dejavu-core
    # The Linux layer: X11, XRandR, XTest, Xft, OpenGL (Mesa)
    libx11-dev libxrandr-dev libxtst-dev libxext-dev libxft-dev libgl-dev libglx-dev libopengl-dev libgl1-mesa-dri
    # Windows cross build and running it
    g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64
    # The Windows installer, the Debian package (CPack reads the binaries'
    # library needs with file and dpkg-shlibdeps), the X screensaver daemon
    nsis file dpkg-dev xscreensaver
    # Virtual display, input and screenshots for the tests
    xvfb xdotool x11-apps x11-utils imagemagick
    # Wine's stand-in for the dialog font: without it Wine's dialog units differ
    # (only a recommendation of libwine, which --no-install-recommends leaves out)
    fonts-liberation
    # Speed measurements of the scene (tools/benchmark.sh); glplanet is the
    # comparison the benchmark measures beside the saver
    time xscreensaver-gl-extra
    # Suspend notices in the shell tests: a private system bus (libdbus-1-3 comes with it)
    dbus-daemon
    # The cursor test reads the shown cursor back through XFixes
    libxfixes-dev
    # The fuzz harnesses (fuzz/run.sh): clang with its libFuzzer and sanitizer
    # runtimes; python3 cuts the seeds out of the assets
    clang libclang-rt-dev python3
    # Process lists (ps, pgrep) in the test scripts: not part of a minimal root
    procps
    # Fresh roots of either release for tools/test-in-debian.sh
    debootstrap debian-archive-keyring
    # The MATE and Xfce screensaver daemons, which run the theme entry in the
    # package's tests (xfce4-screensaver is added below where the release has it)
    mate-screensaver
)

# xfce4-screensaver came with Debian 13; Debian 12 has none.
case "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" in
bullseye | bookworm) ;;
*) packages+=(xfce4-screensaver) ;;
esac

export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep "install ok installed" >/dev/null || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
echo "setup-debian: all packages present"
