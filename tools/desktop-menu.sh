# The program in the desktop's menu: its desktop entry among the user's applications and
# its icon, at every size drawn, in the user's hicolor icon theme, where the desktops that
# follow freedesktop.org look for them. Sourced by build.sh; tests/install/install_test.py
# runs it with a data folder of its own.

# add_to_desktop_menu FOLDER ICONS: the desktop entry of the program installed in FOLDER
# (absolute), and the icons in ICONS (iconN.png, N pixels square), into $XDG_DATA_HOME
# (~/.local/share unless set). Says where they went.
add_to_desktop_menu() {
    local folder=$1 icons=$2 data=${XDG_DATA_HOME:-$HOME/.local/share} png size
    for png in "$icons"/icon[0-9]*.png; do
        size=${png##*/icon}
        size=${size%.png}
        install -D -m 644 -- "$png" "$data/icons/hicolor/${size}x${size}/apps/brelvo.png"
    done
    # The icon by its name in the theme, so that the menu, the panel and the task switcher
    # each take the size they show; the entry in FOLDER names its one file.
    mkdir -p -- "$data/applications"
    sed 's|^Icon=.*|Icon=brelvo|' -- "$folder/brelvo.desktop" >"$data/applications/brelvo.desktop.new"
    mv -- "$data/applications/brelvo.desktop.new" "$data/applications/brelvo.desktop"
    echo "Brelvo is in the desktop's menu (Office): $data/applications/brelvo.desktop," \
         "its icon in $data/icons/hicolor."
}
