#!/usr/bin/env bash
# The README's set-up commands, run the first time on a fresh Debian 12 machine: a minimal
# bookworm root made for the purpose with mmdebstrap, from the Debian mirror this machine
# uses, holding nothing of this machine's packages or caches. What is tried in it is a
# clone of this repository's committed HEAD (uncommitted changes are not in it):
#
#   1. ./build.sh run      on a desktop (Xvfb and Openbox in the root): the program in
#                          ~/Brelvo, the main window and the message that there is no
#                          catalog, an empty base.txt there after it; a catalog left in
#                          build/src/ by an earlier run moved there; every film kept
#                          across rm -rf build and the next ./build.sh run
#   2. ./build.sh test     every test
#   3. ./build.sh windows  with no static Qt in the cache, then the Windows tests under wine
#   4. ./build.sh windows  again: it must reuse the Qt that step 3 built
#
#   tools/fresh-machine.sh          all four, as CI runs them
#
# Needs root (mmdebstrap, chroot, mounts) and about 15 GB under /var/tmp. The root lives in
# a mount and process namespace of its own, so whatever runs in it ends with this script
# and leaves no mount behind, also when a step fails or the script is interrupted; the root
# is then removed.
set -euo pipefail
shopt -s inherit_errexit
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
suite=bookworm

# Seconds since the script started, for the figures each step prints.
elapsed() { echo "$((SECONDS - $1)) s"; }

# Inside the root: the four steps, each timed. Any failure stops them with its status.
steps() {
    cd /root/brelvo
    local start all=$SECONDS
    export DEBIAN_FRONTEND=noninteractive

    echo "== fresh machine: ./build.sh run, on a desktop"
    start=$SECONDS
    # The desktop a user already has, and what the check drives it with; removed again
    # after the check, so that the test step below installs what it needs itself.
    local desktop=(xvfb xauth openbox x11-utils xdotool dbus-x11 at-spi2-core python3 python3-pyatspi)
    apt-get update -q >/dev/null
    apt-get install -y -q --no-install-recommends "${desktop[@]}" >/dev/null
    sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen && locale-gen >/dev/null
    python3 -B tools/check_run.py
    apt-get purge -y -q --autoremove "${desktop[@]}" >/dev/null
    echo "-- ./build.sh run: $(elapsed "$start")"

    echo "== fresh machine: ./build.sh test"
    start=$SECONDS
    ./build.sh test
    # Here, as root with FUSE and loop devices, every test should run: the log names any
    # case that skipped, and why.
    grep -hE '^\[  SKIPPED \] .*\([0-9]+ ms\)$|^SKIP   :' -B2 build/Testing/Temporary/LastTest.log \
        || echo "-- no test case skipped"
    echo "-- ./build.sh test: $(elapsed "$start")"

    echo "== fresh machine: ./build.sh windows, no Qt in the cache"
    start=$SECONDS
    ./build.sh windows
    echo "-- ./build.sh windows, first run: $(elapsed "$start")"
    start=$SECONDS
    tools/windows.sh test
    echo "-- the Windows tests under wine: $(elapsed "$start")"

    echo "== fresh machine: ./build.sh windows again, reusing the Qt built above"
    start=$SECONDS
    local before after log=/tmp/windows-again.log
    before=$(stat -c '%n %Y' "$HOME"/.cache/brelvo/qt-*/.complete)
    ./build.sh windows 2>&1 | tee "$log"
    after=$(stat -c '%n %Y' "$HOME"/.cache/brelvo/qt-*/.complete)
    if [ "$before" != "$after" ] || grep -q 'building the static Qt' "$log"; then
        echo "the second ./build.sh windows built Qt again" >&2
        exit 1
    fi
    echo "-- ./build.sh windows, second run: $(elapsed "$start")"
    echo "-- all steps in the fresh machine: $(elapsed "$all")"
}

# In the namespaces of its own: the root's system folders, then the steps in the root.
inside() {
    local root=$1
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    # Nothing mounted below the root's /dev or /sys (by a test, say) may reach the host's.
    mount --make-rslave "$root/sys"
    mount --make-rslave "$root/dev"
    mount -t tmpfs tmpfs "$root/dev/shm"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # Every build there makes a compiler warning an error (BRELVO_WERROR, read by CMake):
    # the README's commands must build without one on the compiler Debian 12 has.
    chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin BRELVO_WERROR=ON \
        ${CI:+CI="$CI"} bash /root/brelvo/tools/fresh-machine.sh --steps
}

case "${1:-}" in
    --steps) steps; exit ;;
    --inside) inside "$2"; exit ;;
    "") ;;
    *) echo "usage: $0" >&2; exit 2 ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    echo "$0 needs root: it makes a Debian root with mmdebstrap and mounts in it" >&2
    exit 1
fi
. "$repo/tools/debian.sh"
install_packages mmdebstrap

work=$(mktemp -d /var/tmp/brelvo-fresh.XXXXXX)
root=$work/root
child=

# Ends whatever runs in the root, then removes the root, but never through a mount that
# is still there (a bind of /dev, say).
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    if [ -n "$child" ]; then kill -KILL "$child" 2>/dev/null || true; wait "$child" 2>/dev/null || true; fi
    local dev
    for dev in $(losetup -n -O NAME,BACK-FILE -l 2>/dev/null | awk -v w="$work/" 'index($2, w) == 1 { print $1 }'); do
        losetup -d "$dev" || true
    done
    local mounts
    mounts=$(awk -v w="$work" '$5 == w || index($5, w "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r)
    for m in $mounts; do umount -l "$m" || true; done
    if awk -v w="$work" 'index($5, w) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
        echo "$work still has mounts; left in place" >&2
    else
        rm -rf --one-file-system "$work"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Commands run in the background and waited for, so that an interruption is seen at once.
run() { "$@" & child=$!; wait "$child"; child=; }

total=$SECONDS
echo "== fresh machine: a Debian 12 root with mmdebstrap"
mapfile -t mirrors < <(debian_sources deb)
if [ ${#mirrors[@]} -eq 0 ]; then
    echo "no Debian $suite package source found in /etc/apt" >&2
    exit 1
fi
printf '   %s\n' "${mirrors[@]}"
run mmdebstrap --quiet --variant=apt --include=ca-certificates,git,sudo,locales,procps \
    "$suite" "$root" "${mirrors[@]}"
run git clone --quiet --no-local "$repo" "$root/root/brelvo"
echo "-- the root: $(elapsed "$total")"

run unshare --mount --propagation private --pid --fork --kill-child \
    "$repo/tools/fresh-machine.sh" --inside "$root"
echo "-- the fresh machine, in all: $(elapsed "$total")"
