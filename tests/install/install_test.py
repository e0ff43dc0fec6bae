"""`cmake --install` into a folder whose name holds spaces, quotes, a dollar sign and a
percent sign (CMake itself cannot install where a name holds a backslash): the program
arrives stripped, with its icon and the fonts' licence, and the desktop entry's Exec and
Icon name exactly the installed files, read by freedesktop.org's rules for desktop entries.
Then what `./build.sh run` does after the install (tools/desktop-menu.sh), with a data
folder of the test's own: the entry among the applications, under Office with its Russian
name, and the icon in the hicolor theme at every size, each drawn at its size. Both entries
pass desktop-file-validate.

    python3 install_test.py CMAKE BUILD-FOLDER
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ICON_SIZES = [16, 32, 48, 128, 256]


def unescape_string(value):
    """A string value of a desktop entry: \\s, \\n, \\t, \\r and \\\\ stand for one character."""
    out, i = [], 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            out.append({"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(
                value[i + 1], value[i:i + 2]))
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def exec_arguments(value):
    """The arguments of an Exec value once the string escapes are undone: double-quoted
    arguments escape '"', '`', '$' and '\\' with a backslash; '%%' is a literal '%'."""
    args, current, quoted, i, started = [], [], False, 0, False
    while i < len(value):
        c = value[i]
        if quoted:
            if c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
                current.append(value[i + 1])
                i += 1
            elif c == '"':
                quoted = False
            else:
                current.append(c)
        elif c == '"':
            quoted, started = True, True
        elif c == " ":
            if started:
                args.append("".join(current))
            current, started = [], False
        else:
            current.append(c)
            started = True
        i += 1
    assert not quoted, f"unterminated quote in {value!r}"
    if started:
        args.append("".join(current))
    return [a.replace("%%", "%") for a in args]


def read_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.rstrip("\n").partition("=")
            if sep:
                entry[key] = value
    return entry


def validate(path):
    """desktop-file-validate says nothing of a valid entry, not even a hint."""
    result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    said = (result.stdout + result.stderr).strip()
    assert result.returncode == 0 and not said, f"desktop-file-validate {path}: {said}"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is no PNG"
    return struct.unpack(">II", head[16:24])


def check_desktop_menu(prefix, program, root):
    data = os.path.join(root, "data")
    said = subprocess.run(
        ["bash", "-c", '. "$1/tools/desktop-menu.sh" && add_to_desktop_menu "$2" "$1/src/resources"',
         "_", SOURCE, prefix],
        env=dict(os.environ, XDG_DATA_HOME=data, HOME=os.path.join(root, "home")),
        check=True, capture_output=True, text=True).stdout.strip()
    menu_entry = os.path.join(data, "applications", "brelvo.desktop")
    hicolor = os.path.join(data, "icons", "hicolor")
    assert said == (f"Brelvo is in the desktop's menu (Office): {menu_entry}, its icon in "
                    f"{hicolor}."), f"the script said {said!r}"
    validate(menu_entry)
    entry = read_entry(menu_entry)
    assert entry["Name"] == "Brelvo" and entry["Name[ru]"] == "Каталог дисков", entry
    assert "Office" in entry["Categories"].split(";"), entry["Categories"]
    args = exec_arguments(unescape_string(entry["Exec"]))
    assert args == [program], f"the menu's Exec names {args!r}, not {program!r}"
    assert entry["Icon"] == "brelvo", f"the menu's Icon is {entry['Icon']!r}"

    installed = sorted(os.path.relpath(os.path.join(folder, name), hicolor)
                       for folder, _, names in os.walk(hicolor) for name in names)
    assert installed == sorted(f"{n}x{n}/apps/brelvo.png" for n in ICON_SIZES), installed
    for n in ICON_SIZES:
        path = os.path.join(hicolor, f"{n}x{n}", "apps", "brelvo.png")
        assert png_size(path) == (n, n), f"{path} is {png_size(path)}"

    # Run again (a rebuild), it replaces what it put there and leaves nothing beside it.
    subprocess.run(["bash", "-c", '. "$1/tools/desktop-menu.sh" && add_to_desktop_menu "$2" '
                    '"$1/src/resources" >/dev/null', "_", SOURCE, prefix],
                   env=dict(os.environ, XDG_DATA_HOME=data), check=True)
    assert os.listdir(os.path.join(data, "applications")) == ["brelvo.desktop"]


def main():
    cmake, build = sys.argv[1], sys.argv[2]
    root = tempfile.mkdtemp(prefix="brelvo-install-")
    try:
        prefix = os.path.join(root, 'my "films" $HOME 100%')
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        program = os.path.join(prefix, "Brelvo1_0")
        for name in ("Brelvo1_0", "brelvo.png", "fonts-LICENSE.txt", "brelvo.desktop"):
            assert os.path.isfile(os.path.join(prefix, name)), f"{name} was not installed"
        assert os.access(program, os.X_OK), "the program is not executable"

        sections = subprocess.run(["readelf", "-S", "-W", program], check=True,
                                  capture_output=True, text=True).stdout
        for section in (".symtab", ".debug_info"):
            assert section not in sections, f"the installed program keeps {section}"

        validate(os.path.join(prefix, "brelvo.desktop"))
        entry = read_entry(os.path.join(prefix, "brelvo.desktop"))
        args = exec_arguments(unescape_string(entry["Exec"]))
        assert args == [program], f"Exec names {args!r}, not {program!r}"
        icon = unescape_string(entry["Icon"])
        assert icon == os.path.join(prefix, "brelvo.png"), f"Icon names {icon!r}"

        check_desktop_menu(prefix, program, root)
    finally:
        shutil.rmtree(root)
    print("install: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
