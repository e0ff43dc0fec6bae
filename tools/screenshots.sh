#!/usr/bin/env bash
# Photographs the export dialog and the About window in a real X server (Xvfb; with
# openbox, when it is installed, so that the title bars show too) and saves them as
# docs/export-dialog.png and docs/about-window.png.
#
#   tools/screenshots.sh [build-folder]
#
# The build folder (default: build) is a CMake build of this tree; brelvo_gui is built
# there if needed. Needs Xvfb, xdotool and ImageMagick's import.
#
# openbox draws its close and iconify buttons on every window, whatever the window's
# Motif hints say; the export dialog asks for none (functions: move and resize only), as
# xprop shows, and window managers that honour the hints draw none.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$build" --target brelvo_gui >/dev/null
# shellcheck disable=SC2046 # pkg-config's flags are meant to split
g++ -std=c++20 -fPIC -I"$root/src" "$root/tools/screenshots/show_window.cpp" -o "$work/show_window" \
    "$build/src/libbrelvo_gui.a" "$build/src/libbrelvo_core.a" $(pkg-config --cflags --libs Qt6Widgets)

# A display of our own, whatever number is free.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM
if command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
fi

shoot() { # window kind, window caption, output file
    "$work/show_window" "$1" &
    local app=$!
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$2\$" | head -n 1)
    sleep 1 # let it paint
    import -window "$id" -frame "$root/$3"
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    echo "$3"
}

mkdir -p "$root/docs"
shoot export "Экспорт базы" docs/export-dialog.png
shoot about "О программе" docs/about-window.png
