#!/usr/bin/env bash
# Brelvo's set-up on Debian 12: installs what the build needs, builds, then either starts
# the program or runs every test.
#
#   ./build.sh run     build and start the program (in your desktop session)
#   ./build.sh test    build and run all tests through CTest; also installs what the
#                      tests need and enables their locales in /etc/locale.gen
#   ./build.sh windows cross-build Brelvo1_0.exe for Windows (tools/windows.sh)
#   ./build.sh deps-test  only install what the tests need (CI's sanitizer build)
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the program needs.
build_packages=(build-essential cmake qt6-base-dev)
# What the tests need beyond that: their frameworks, the locales they run under, a
# private X desktop (server, window manager, session and accessibility buses, input and
# screenshot tools) for the end-to-end tests, and the disks of other kinds that the
# catalog tests make and mount (FAT and exFAT through FUSE, ext2; access control lists).
test_packages=(googletest libgtest-dev locales
               xvfb xauth xdotool x11-utils imagemagick dbus-x11 at-spi2-core python3
               python3-pyatspi openbox fonts-dejavu-core
               dosfstools fusefat exfatprogs exfat-fuse e2fsprogs mount acl)

. tools/debian.sh

# The tests run under Russian and American locales, and under some whose short dates do
# not fit the catalog's date field as they stand.
test_locales=(ru_RU.UTF-8 en_US.UTF-8 hu_HU.UTF-8 bg_BG.UTF-8 ko_KR.UTF-8 ar_EG.UTF-8)

# Configures the build folder with the tests or without them (ON or OFF: without them
# the test frameworks need not be installed), then builds the named targets, or all.
build() {
    local tests=$1
    shift
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELVO_TESTS="$tests" >/dev/null
    cmake --build build -j"$(nproc)" ${1:+--target "$@"}
}

install_test_needs() {
    install_packages "${build_packages[@]}" "${test_packages[@]}"
    generate_locales "${test_locales[@]}"
}

case "${1:-}" in
    run)
        install_packages "${build_packages[@]}"
        build OFF Brelvo1_0
        exec build/src/Brelvo1_0
        ;;
    test)
        install_test_needs
        build ON
        cd build && ctest --output-on-failure -j"$(nproc)"
        ;;
    deps-test)
        install_test_needs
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
