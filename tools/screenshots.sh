#!/usr/bin/env bash
# Takes the README's pictures of the windows (docs/main-window.png, docs/file-menu.png,
# docs/export-dialog.png, docs/about-window.png, docs/find-dialog.png,
# docs/found-window.png, docs/lent-disks.png, docs/import-window.png, docs/context-menu.png,
# docs/help-window.png, docs/edit-menu.png) from the real program, built by CMake with its
# compiled-in icon, pictures and fonts, running in Xvfb with Openbox.
#
#   tools/screenshots.sh [build-folder]
#
# The build folder (default: build) is a CMake build of this tree; the program is built
# there if needed. Needs what the end-to-end tests need (./build.sh test installs it).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target Brelvo1_0 >/dev/null
exec /usr/bin/python3 -B "$root/tools/screenshots.py" "$build/src/Brelvo1_0" "$root/docs"
