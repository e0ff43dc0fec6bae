#!/usr/bin/env bash
# Brelvo's set-up on Debian 12: installs what the build needs, builds, then either starts
# the program or runs every test.
#
#   ./build.sh run     build and start the program
#   ./build.sh test    build and run all tests through CTest
#   ./build.sh windows cross-build Brelvo1_0.exe for Windows (tools/windows.sh)
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake qt6-base-dev googletest libgtest-dev locales
          xvfb xauth xdotool x11-utils imagemagick dbus-x11 at-spi2-core python3 python3-pyatspi
          openbox fonts-dejavu-core)

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        sudo_if_needed apt-get update -q
        sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    fi
    # The tests run under Russian and American locales, and under some whose short
    # dates do not fit the catalog's date field as they stand.
    for loc in ru_RU.UTF-8 en_US.UTF-8 hu_HU.UTF-8 bg_BG.UTF-8 ko_KR.UTF-8 ar_EG.UTF-8; do
        if ! locale -a 2>/dev/null | grep -qi "^${loc%%.*}\.utf-\?8$"; then
            sudo_if_needed sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
            need_gen=1
        fi
    done
    if [ "${need_gen:-0}" = 1 ]; then sudo_if_needed locale-gen; fi
}

# Builds the named targets, or everything.
build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$(nproc)" ${1:+--target "$@"}
}

case "${1:-}" in
    run)
        install_packages
        build Brelvo1_0
        exec build/src/Brelvo1_0
        ;;
    test)
        install_packages
        build
        cd build && ctest --output-on-failure -j"$(nproc)"
        ;;
    deps-fuzz)
        # clang with its fuzzer runtime, for the fuzz targets that CI runs.
        packages=(clang libclang-rt-14-dev)
        install_packages
        ;;
    windows)
        # The first run builds a static Qt for Windows into a cache, once.
        exec tools/windows.sh program
        ;;
    *)
        echo "usage: $0 run|test|windows" >&2
        exit 2
        ;;
esac
