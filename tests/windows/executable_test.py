"""What Windows and its users see of Brelvo1_0.exe before it runs: a GUI program (no
console window), one file that imports only DLLs of Windows itself, stripped, with the
program's icon and a version resource of 1.0 for Explorer.

Run by CTest as `python3 <script> <Brelvo1_0.exe>`; reads the file with the mingw-w64
binutils. The DLLs Windows has are those wine ships as Windows' own, and the API sets
(api-ms-win-*), which Windows resolves itself."""

import os
import re
import subprocess
import sys

MINGW = "x86_64-w64-mingw32-"
WINE_WINDOWS_DLLS = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def output(*argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True,
                          errors="replace").stdout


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
    print("Brelvo1_0.exe: GUI program, system DLLs only, stripped, icon and version 1.0")
