#!/usr/bin/env bash
# The Windows build on Debian 12: mingw-w64, a static Qt built once from Debian's own
# source package into a cache outside the checkout, googletest for mingw, and wine to
# run the tests. build.sh calls the functions here; each can also be run by hand:
#
#   tools/windows.sh program   install, build Qt once, build Brelvo1_0.exe, print its path
#   tools/windows.sh test      the same, then every Windows test under wine (CTest)
#   tools/windows.sh qt        build (or reuse) the static Qt, print its folder
#   tools/windows.sh gtest     build (or reuse) googletest for mingw, print its folder
set -euo pipefail
# A failure inside a command substitution stops the script too, not only the substitution.
shopt -s inherit_errexit
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/brelvo
toolchain=$repo/cmake/mingw-w64.cmake
jobs=${BRELVO_JOBS:-$(nproc)}

# Qt's Russian texts compiled into the program come from qt6-translations-l10n, as in the
# Linux build.
win_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
              mingw-w64-x86-64-dev wine64 qt6-base-dev-tools qt6-translations-l10n dpkg-dev
              googletest cmake ninja-build
              xvfb xauth xdotool x11-utils openbox imagemagick python3 locales)

qt_version=6.4.2
# Only what the program uses: Core, Gui, Widgets and the windows platform plugin. The
# rest of qtbase would treble the build and add nothing to Brelvo1_0.exe.
qt_options=(
    -release -static -static-runtime
    -platform linux-g++ -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32-
    -qt-host-path /usr -nomake tests -nomake examples -nomake benchmarks
    -no-opengl -no-dbus -no-icu -no-zstd -no-glib
    -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -no-freetype -no-fontconfig
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-testlib
    -no-feature-printsupport -no-feature-concurrent
    # Without Direct2D the DirectWrite 3 font database is missing from the link; GDI fonts
    # are the default either way.
    -no-feature-vulkan -no-feature-direct2d -no-feature-directwrite3
    # Widgets the program has none of.
    -no-feature-graphicsview -no-feature-mdiarea -no-feature-columnview -no-feature-undoview
    -no-feature-calendarwidget -no-feature-datetimeedit -no-feature-colordialog
    -no-feature-fontdialog -no-feature-fontcombobox -no-feature-wizard -no-feature-lcdnumber
    -no-feature-dial -no-feature-splashscreen -no-feature-keysequenceedit
    -no-feature-systemtrayicon
    -no-feature-jpeg -no-feature-gif
    -no-feature-textmarkdownreader -no-feature-textmarkdownwriter -no-feature-textodfwriter
    -no-feature-pdf -no-feature-sessionmanager
    -no-feature-androiddeployqt -no-feature-windeployqt -no-feature-macdeployqt
    # Debian's source tarball leaves out wintab.h.
    -no-feature-tabletevent
)
. "$repo/tools/debian.sh"

# The folder of the static Qt, keyed by its version, its options and the compiler that
# builds it. A change of any of them builds a Qt of its own beside the old one. Set only
# after the compiler is installed: keyed by a missing compiler, the cache would never be
# found again once the compiler is there.
qt_prefix=
set_qt_prefix() {
    local compiler key
    compiler=$(x86_64-w64-mingw32-g++-posix --version | head -1)
    key=$(printf '%s\n' "$qt_version" "${qt_options[@]}" "$compiler" | sha256sum | cut -c1-12)
    qt_prefix=$cache/qt-$qt_version-win64-static-$key
}

# Debian's source packages need a deb-src line beside the deb one: the same mirror's.
ensure_deb_src() {
    if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        local lines
        lines=$(debian_sources deb-src)
        [ -n "$lines" ] || lines="deb-src http://deb.debian.org/debian bookworm main"
        echo "$lines" | sudo_if_needed tee /etc/apt/sources.list.d/brelvo-deb-src.list >/dev/null
        sudo_if_needed apt-get update -q >&2
    fi
}

# Unpacks Debian's Qt source once into the cache; sets qt_src to its folder.
qt_src=
unpack_qt_source() {
    qt_src=$cache/src/qt6-base-$qt_version
    if [ ! -f "$qt_src/.unpacked" ]; then
        ensure_deb_src
        mkdir -p "$cache/src"
        rm -rf "$qt_src"
        (cd "$cache/src" && apt-get source -q --download-only "qt6-base=$qt_version+dfsg-10" >&2 \
            && dpkg-source -q -x "qt6-base_$qt_version+dfsg-10.dsc" "$qt_src" >&2)
        touch "$qt_src/.unpacked"
    fi
}

# Builds the static Qt once; marked complete only after its install succeeded.
build_qt() {
    set_qt_prefix
    if [ -f "$qt_prefix/.complete" ]; then return; fi
    unpack_qt_source
    local src=$qt_src build=$qt_prefix.build
    rm -rf "$build" "$qt_prefix"
    mkdir -p "$build"
    echo "-- building the static Qt for Windows into $qt_prefix (once)" >&2
    (
        cd "$build"
        "$src/configure" -prefix "$qt_prefix" "${qt_options[@]}" -- \
            -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo >configure.log 2>&1 \
            || { tail -40 configure.log >&2; exit 1; }
        cmake --build . --parallel "$jobs" >build.log 2>&1 || { tail -40 build.log >&2; exit 1; }
        cmake --install . >install.log 2>&1 || { tail -40 install.log >&2; exit 1; }
    )
    rm -rf "$build"
    touch "$qt_prefix/.complete"
}

# Debian's googletest package ships the sources; built with mingw into the cache.
# Sets gtest_prefix to its folder.
gtest_prefix=
build_gtest() {
    local version prefix build
    version=$(dpkg-query -W -f='${Version}' googletest)
    prefix=$cache/googletest-$version-win64
    gtest_prefix=$prefix
    if [ -f "$prefix/.complete" ]; then return; fi
    build=$cache/googletest-build
    rm -rf "$build" "$prefix"
    cmake -S /usr/src/googletest -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF \
          >"$cache/googletest.log" 2>&1 || { tail -40 "$cache/googletest.log" >&2; exit 1; }
    cmake --build "$build" --parallel "$jobs" >>"$cache/googletest.log" 2>&1 \
        || { tail -40 "$cache/googletest.log" >&2; exit 1; }
    cmake --install "$build" >>"$cache/googletest.log" 2>&1 || { tail -40 "$cache/googletest.log" >&2; exit 1; }
    rm -rf "$build"
    touch "$prefix/.complete"
}

install_windows_packages() {
    install_packages "${win_packages[@]}"
    # The end-to-end test starts the program under a Russian locale.
    generate_locales ru_RU.UTF-8
}

build_dir=$repo/build-win

# Configures and builds the named targets, or everything.
build_windows() {
    build_qt
    build_gtest
    cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$qt_prefix;$gtest_prefix" -DQT_HOST_PATH=/usr >/dev/null
    cmake --build "$build_dir" --parallel "$jobs" ${1:+--target "$@"}
}

case "${1:-}" in
    program)
        install_windows_packages
        build_windows Brelvo1_0
        echo "Brelvo1_0.exe: $build_dir/src/Brelvo1_0.exe"
        ;;
    test)
        install_windows_packages
        build_windows
        cd "$build_dir" && ctest --output-on-failure -j"$jobs"
        ;;
    qt) install_windows_packages; build_qt; echo "$qt_prefix" ;;
    gtest) install_windows_packages; build_gtest; echo "$gtest_prefix" ;;
    *) echo "usage: $0 program|test|qt|gtest" >&2; exit 2 ;;
esac
