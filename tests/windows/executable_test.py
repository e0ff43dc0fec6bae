"""What Windows and its users see of Brelvo1_0.exe before it runs: a GUI program (no
console window), one file that imports only DLLs of Windows itself, stripped, with the
program's icon at 16, 32, 48, 128 and 256 pixels and a version resource of 1.0 for Explorer.

Run by CTest as `python3 <script> <Brelvo1_0.exe>`; reads the file with the mingw-w64
binutils. The DLLs Windows has are those wine ships as Windows' own, and the API sets
(api-ms-win-*), which Windows resolves itself."""

import os
import re
import struct
import subprocess
import sys
import tempfile

MINGW = "x86_64-w64-mingw32-"
WINE_WINDOWS_DLLS = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def output(*argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True,
                          errors="replace").stdout


ICON_SIZES = [16, 32, 48, 128, 256]
RT_GROUP_ICON = 14


def resources_of(exe):
    """The resources of the program as (type, data), read from the .res file windres makes
    of them: each a header (its sizes, then its type and name, each an ordinal after 0xFFFF
    or a string of UTF-16 units ending in 0) and its data, both padded to four bytes."""
    with tempfile.TemporaryDirectory() as folder:
        res = os.path.join(folder, "program.res")
        subprocess.run([MINGW + "windres", "-i", exe, "-O", "res", "-o", res], check=True)
        with open(res, "rb") as f:
            data = f.read()
    found, at = [], 0
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        kind = struct.unpack_from("<HH", data, at + 8)
        if kind[0] == 0xFFFF:
            found.append((kind[1], data[at + header:at + header + size]))
        at += header + size + (-size % 4)
    return found


def icon_sizes(group):
    """The sizes of a group icon's images: an icon directory of 14-byte entries, each
    starting with its width and height (0 for 256)."""
    count = struct.unpack_from("<H", group, 4)[0]
    sizes = []
    for i in range(count):
        width, height = struct.unpack_from("<BB", group, 6 + 14 * i)
        sizes.append((width or 256, height or 256))
    return sizes


def main(exe):
    headers = output(MINGW + "objdump", "-p", exe)
    check(re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", headers, re.M),
          "the program is not a GUI program: Windows would open a console window for it")

    system = {name.lower() for name in os.listdir(WINE_WINDOWS_DLLS)}
    imported = re.findall(r"^\s*DLL Name: (\S+)", headers, re.M)
    check(imported, "no imported DLLs found: the file was not read")
    for dll in imported:
        check(dll.lower() in system or dll.lower().startswith("api-ms-win-"),
              f"imports {dll}, which Windows does not have: the .exe would not run alone")

    sections = output(MINGW + "objdump", "-h", exe)
    check(".debug" not in sections, "the program carries debugging information")
    has_resources = re.search(r"\.rsrc\b", sections)
    check(has_resources, "the program has no resources")

    resources = output(MINGW + "windres", "-i", exe, "-O", "rc") if has_resources else ""
    check("RT_GROUP_ICON" in resources, "the program has no icon for Explorer")
    if has_resources:
        groups = [data for kind, data in resources_of(exe) if kind == RT_GROUP_ICON]
        sizes = icon_sizes(groups[0]) if groups else []
        check(sizes == [(n, n) for n in ICON_SIZES],
              f"the program's icon comes in the sizes {sizes}, not in {ICON_SIZES}")
    check(re.search(r"FILEVERSION 1, 0, 0, 0", resources), "the file version is not 1.0")
    check('VALUE "ProductVersion", "1.0"' in resources, "the product version is not 1.0")
    check('VALUE "OriginalFilename", "Brelvo1_0.exe"' in resources,
          "the version resource does not name Brelvo1_0.exe")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} <Brelvo1_0.exe>")
    main(sys.argv[1])
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        sys.exit(1)
    print("Brelvo1_0.exe: GUI program, system DLLs only, stripped, icon at every size and "
          "version 1.0")
