"""`cmake --install` into a folder whose name holds spaces, quotes, a dollar sign and a
percent sign (CMake itself cannot install where a name holds a backslash): the program
arrives stripped, with its icon and the fonts' licence, and the desktop entry's Exec and
Icon name exactly the installed files, read by freedesktop.org's rules for desktop entries.

    python3 install_test.py CMAKE BUILD-FOLDER
"""

import os
import shutil
import subprocess
import sys
import tempfile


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

        entry = {}
        with open(os.path.join(prefix, "brelvo.desktop"), encoding="utf-8") as f:
            for line in f:
                key, sep, value = line.rstrip("\n").partition("=")
                if sep:
                    entry[key] = value
        args = exec_arguments(unescape_string(entry["Exec"]))
        assert args == [program], f"Exec names {args!r}, not {program!r}"
        icon = unescape_string(entry["Icon"])
        assert icon == os.path.join(prefix, "brelvo.png"), f"Icon names {icon!r}"
    finally:
        shutil.rmtree(root)
    print("install: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
