#!/usr/bin/env bash
# Brelvo's set-up on Debian 12: installs what the build needs, builds, then either starts
# the program or runs every test.
#
#   ./build.sh run     build and start the program (in your desktop session)
#   ./build.sh test    build and run all tests through CTest; also installs what the
#                      tests need and enables their locales in /etc/locale.gen
#   ./build.sh windows cross-build Brelvo1_0.exe for Windows (tools/windows.sh)
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the program needs.
build_packages=(build-essential cmake qt6-base-dev)
# What the tests need beyond that: their frameworks, the locales they run under, and a
# private X desktop (server, window manager, session and accessibility buses, input and
# screenshot tools) for the end-to-end tests.
test_packages=(googletest libgtest-dev locales
               xvfb xauth xdotool x11-utils imagemagick dbus-x11 at-spi2-core python3
               python3-pyatspi openbox fonts-dejavu-core)

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the named Debian packages that are missing.
install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        sudo_if_needed apt-get update -q
        sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    fi
}

# The tests run under Russian and American locales, and under some whose short dates do
# not fit the catalog's date field as they stand: enables them in /etc/locale.gen and
# generates them, when they are missing.
generate_test_locales() {
    local need_gen=0
    for loc in ru_RU.UTF-8 en_US.UTF-8 hu_HU.UTF-8 bg_BG.UTF-8 ko_KR.UTF-8 ar_EG.UTF-8; do
        if ! locale -a 2>/dev/null | grep -qi "^${loc%%.*}\.utf-\?8$"; then
            sudo_if_needed sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
            need_gen=1
        fi
    done
    if [ "$need_gen" = 1 ]; then sudo_if_needed locale-gen; fi
}

# Configures the build folder with the tests or without them (ON or OFF: without them
# the test frameworks need not be installed), then builds the named targets, or all.
build() {
    local tests=$1
    shift
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELVO_TESTS="$tests" >/dev/null
    cmake --build build -j"$(nproc)" ${1:+--target "$@"}
}

case "${1:-}" in
    run)
        install_packages "${build_packages[@]}"
        build OFF Brelvo1_0
        exec build/src/Brelvo1_0
        ;;
    test)
        install_packages "${build_packages[@]}" "${test_packages[@]}"
        generate_test_locales
        build ON
        cd build && ctest --output-on-failure -j"$(nproc)"
        ;;
    deps-fuzz)
        # clang with its fuzzer runtime, for the fuzz targets that CI runs.
        install_packages clang libclang-rt-14-dev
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
