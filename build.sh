#!/usr/bin/env bash
# Brelvo's set-up on Debian 12: installs what the build needs, builds, then either starts
# the program or runs every test.
#
#   ./build.sh run [FOLDER]  build, install into FOLDER (~/Brelvo unless given), put it
#                            into the desktop's menu and start the program there (in your
#                            desktop session); its catalog lives in that folder, never in
#                            build/
#   ./build.sh test          build and run all tests through CTest; also installs what the
#                            tests need and enables their locales in /etc/locale.gen
#   ./build.sh windows       cross-build Brelvo1_0.exe for Windows (tools/windows.sh)
#   ./build.sh deps-test     only install what the tests need (CI's sanitizer build)
#   ./build.sh deps-fuzz     only install what the fuzz targets need (clang)
set -euo pipefail
# A FOLDER given relative is taken from where the script was started.
caller=$PWD
cd "$(dirname "$0")"
repo=$(pwd -P)

# What building and running the program needs: Qt's own texts in Russian come from
# qt6-translations-l10n, compiled into the program.
build_packages=(build-essential cmake qt6-base-dev qt6-translations-l10n)
# What the tests need beyond that: their frameworks, the locales they run under, a
# private X desktop (server, window manager, session and accessibility buses, input and
# screenshot tools) for the end-to-end tests, and the disks of other kinds that the
# catalog tests make and mount (FAT and exFAT through FUSE, ext2; access control lists);
# the checker of the desktop entry.
test_packages=(googletest libgtest-dev locales
               xvfb xauth xdotool x11-utils imagemagick dbus-x11 at-spi2-core python3
               python3-pyatspi openbox fonts-dejavu-core
               dosfstools fusefat exfatprogs exfat-fuse e2fsprogs mount acl
               desktop-file-utils)

. tools/debian.sh
. tools/old-catalog.sh
. tools/desktop-menu.sh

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
        # The program keeps its catalog beside itself, so it runs from a folder of the
        # user's own, which a rebuild or an `rm -rf build` leaves alone.
        folder=$(cd "$caller" && realpath -m -- "${2:-$HOME/Brelvo}")
        case "$folder/" in
            "$repo/build/"*)
                echo "$folder is inside build/, which a clean build deletes with the catalog;" \
                     "choose a folder outside it" >&2
                exit 2
                ;;
        esac
        install_packages "${build_packages[@]}"
        build OFF Brelvo1_0
        cmake --install build --prefix "$folder" >/dev/null
        add_to_desktop_menu "$folder" "$repo/src/resources"
        # Last, beside the line that names the catalog: what happened to a catalog of old.
        move_old_catalog "$repo/build/src" "$folder"
        echo "Brelvo is in $folder; its catalog is $folder/base.txt."
        exec "$folder/Brelvo1_0"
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
        echo "usage: $0 run [FOLDER] | test | windows | deps-test | deps-fuzz" >&2
        exit 2
        ;;
esac
