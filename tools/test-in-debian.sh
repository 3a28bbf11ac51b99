#!/usr/bin/env bash
# Runs the README's test command on a really fresh Debian: makes a minimal root
# of the release (debootstrap --variant=minbase), clones the current commit of
# this checkout into it, lets tools/setup-debian.sh install what it needs (with
# network), then runs the command exactly as the README types it, without
# network and with a display of its own. Exits with the command's status.
#
#   tools/test-in-debian.sh [--net] bookworm|trixie [COMMAND]
#   tools/test-in-debian.sh --help      this text
#
#   COMMAND  a shell command run in the clone instead of the README's, e.g.
#            'cmake --preset linux && cmake --build --preset linux &&
#             bash tools/test-one.sh linux picture'
#            (the setup has already run, so the packages are there)
#   --net    COMMAND keeps the network (by default it has none)
#
# The clone is of the checkout that holds the current directory (or, outside
# one, of the checkout this script is in): commit first, uncommitted changes do
# not come along. Downloaded packages are kept between runs in
# HALVANE_DEBIAN_CACHE/RELEASE (default build/debian-cache under that
# checkout); the root itself is always removed, also when the run fails or is
# stopped (SIGINT, SIGTERM, SIGHUP); one left by a run killed outright goes at
# the next run. CI and LP_NUM_THREADS pass through to the command. Needs root
# and debootstrap (tools/setup-debian.sh installs it). Mirror:
# HALVANE_DEBIAN_MIRROR (default http://deb.debian.org/debian).
set -euo pipefail
source "$(dirname "$0")/command-line.sh"
source "$(dirname "$0")/script-ends.sh"
halvane_name_failures

# The second half, run inside its own mount and process namespaces (see the
# end of this file): every mount made here goes away with them.
if [ "${1:-}" = "--inside" ]; then
    shift
    release=$1 root=$2 cache=$3 repo=$4 commit=$5 net=$6 command=$7
    mirror=${HALVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
    mkdir -p "$cache/debootstrap" "$cache/apt"
    echo "== test-in-debian: debootstrap $release"
    start=$SECONDS
    debootstrap --variant=minbase --cache-dir="$cache/debootstrap" "$release" "$root" "$mirror" \
        >"$root.debootstrap.log" 2>&1 || {
        tail -n 30 "$root.debootstrap.log" >&2
        echo "test-in-debian: debootstrap failed (log above)" >&2
        exit 1
    }
    echo "   $((SECONDS - start)) s"

    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    # Shared memory of its own (the X server's and Wine's), not the host's.
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mount --bind "$cache/apt" "$root/var/cache/apt/archives"
    cp /etc/resolv.conf "$root/etc/resolv.conf"

    git clone -q --no-hardlinks "$repo" "$root/root/halvane"
    git -C "$root/root/halvane" checkout -q --detach "$commit"
    echo "   clone of $commit"

    in_root() {
        local environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
            HOME=/root TERM="${TERM:-dumb}")
        [ -n "${CI:-}" ] && environment+=(CI="$CI")
        [ -n "${LP_NUM_THREADS:-}" ] && environment+=(LP_NUM_THREADS="$LP_NUM_THREADS")
        chroot "$root" env -i "${environment[@]}" bash -c 'cd /root/halvane && eval "$1"' bash "$1"
    }
    echo "== test-in-debian: setup (with network)"
    start=$SECONDS
    in_root 'bash tools/setup-debian.sh' || {
        echo "test-in-debian: tools/setup-debian.sh failed in the $release root" >&2
        exit 1
    }
    echo "   $((SECONDS - start)) s"

    if [ -z "$command" ]; then
        # The command as the README types it: the indented line that runs every test.
        command=$(sed -n 's/^    \(.*tools\/test-all\.sh.*\)$/\1/p' "$root/root/halvane/README.md" | head -n 1)
        [ -n "$command" ] || {
            echo "test-in-debian: no test command (tools/test-all.sh) in the README" >&2
            exit 1
        }
    fi
    echo "== test-in-debian: $command"
    start=$SECONDS
    status=0
    if [ "$net" = 1 ]; then
        in_root "$command" || status=$?
    else
        # Its own network namespace: no network, and X's abstract sockets of
        # its own, so its displays cannot meet the host's.
        export -f in_root
        export root
        unshare --net bash -c 'in_root "$1"' bash "$command" || status=$?
    fi
    echo "== test-in-debian: $release: exit $status after $((SECONDS - start)) s"
    exit $status
fi

case "${1:-}" in --help | -h) halvane_usage; exit 0 ;; esac
net=0
[ "${1:-}" = "--net" ] && {
    net=1
    shift
}
[ $# -ge 1 ] && [ $# -le 2 ] || halvane_bad_use "takes [--net] bookworm|trixie [COMMAND]"
release=$1 command=${2:-}
case $release in bookworm | trixie) ;; *) halvane_bad_use "no release \"$release\" (bookworm or trixie)" ;; esac
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=CI,LP_NUM_THREADS,HALVANE_DEBIAN_CACHE,HALVANE_DEBIAN_MIRROR \
        bash "$(realpath "$0")" "$@"
fi
command -v debootstrap >/dev/null || {
    echo "test-in-debian: needs debootstrap: run tools/setup-debian.sh first" >&2
    exit 1
}

repo=$(git rev-parse --show-toplevel 2>/dev/null || git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
cache=${HALVANE_DEBIAN_CACHE:-$repo/build/debian-cache}/$release
roots=$repo/build/debian-roots
mkdir -p "$roots" "$cache"
cache=$(realpath "$cache")

# Roots left by runs that were killed outright (their process is gone). The
# mounts of a root lived only in its run's namespace, so here they are plain
# folders; --one-file-system guards against anything else.
for old in "$roots"/*.[0-9]*; do
    [ -d "$old" ] || continue
    kill -0 "${old##*.}" 2>/dev/null || rm -rf --one-file-system "$old" "$old.debootstrap.log"
done

work=$roots/$release.$$
root=$work/root
mkdir -p "$work"
inner=
cleanup() {
    if [ -n "$inner" ]; then
        # unshare ignores SIGTERM and SIGINT while its child runs, and the
        # namespace's first process takes no signal it has no handler for:
        # SIGKILL, which --kill-child passes on to the whole namespace.
        kill -KILL "$inner" 2>/dev/null || true
        wait "$inner" 2>/dev/null || true
    fi
    # Its namespace's processes end with it; then no mount of it is left.
    # (grep without -q: under pipefail, findmnt still writing when -q stops
    # would die of SIGPIPE and end the wait early.)
    for _ in $(seq 1 100); do
        findmnt -rn -o TARGET | grep -F "$work" >/dev/null || break
        sleep 0.1
    done
    rm -rf --one-file-system "$work" "$root.debootstrap.log"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# A mount namespace of its own (mounts private to it) and a process namespace
# whose processes all end when its first one does, which --kill-child ties to
# this unshare: a stopped run leaves no process and no mount behind. Run in the
# background so that a signal reaches the traps above at once.
unshare --mount --propagation private --pid --fork --kill-child --mount-proc \
    bash "$(realpath "$0")" --inside "$release" "$root" "$cache" "$repo" "$commit" "$net" "$command" &
inner=$!
status=0
wait "$inner" || status=$?
inner=
exit $status
