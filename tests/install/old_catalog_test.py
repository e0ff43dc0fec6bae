"""A catalog that an earlier `./build.sh run` left in build/src/, moved by the script's
own function (tools/old-catalog.sh) into the folder the program now runs from: moved when
that folder has no base.txt, its base.bak with it unless the folder has one; where both
hold a base.txt neither is touched and the script names the one the program starts with.
Every file keeps its bytes and its permission bits; a link keeps pointing at its file.
Also: `./build.sh run` refuses a folder inside build/ before it builds anything.

    python3 old_catalog_test.py SOURCE-FOLDER
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

FILMS = b"the films typed in the build folder\r\n"
BACKUP = b"the catalog as it was this morning\r\n"
THEIRS = b"the catalog already in the new folder\r\n"
THEIR_BACKUP = b"the new folder's own backup\r\n"

# (what, files in build/src before, files in the new folder before,
#  files in build/src after, files in the new folder after, what the script says)
CASES = [
    ("a catalog and its backup move",
     {"base.txt": FILMS, "base.bak": BACKUP}, {},
     {}, {"base.txt": FILMS, "base.bak": BACKUP},
     ["Moved {old}/base.txt, left by an earlier ./build.sh run, to {new}/base.txt.",
      "Moved {old}/base.bak, left by an earlier ./build.sh run, to {new}/base.bak."]),
    ("a catalog without a backup moves",
     {"base.txt": FILMS}, {},
     {}, {"base.txt": FILMS},
     ["Moved {old}/base.txt, left by an earlier ./build.sh run, to {new}/base.txt."]),
    ("the new folder's catalog wins and nothing is touched",
     {"base.txt": FILMS, "base.bak": BACKUP}, {"base.txt": THEIRS},
     {"base.txt": FILMS, "base.bak": BACKUP}, {"base.txt": THEIRS},
     ["{old}/base.txt, left by an earlier ./build.sh run, is not touched: Brelvo starts "
      "with {new}/base.txt. Deleting build/ deletes {old}/base.txt.",
      "{old}/base.bak, left by an earlier ./build.sh run, is not touched: Brelvo starts "
      "with {new}/base.txt. Deleting build/ deletes {old}/base.bak."]),
    ("the catalog moves, the new folder keeps its own backup",
     {"base.txt": FILMS, "base.bak": BACKUP}, {"base.bak": THEIR_BACKUP},
     {"base.bak": BACKUP}, {"base.txt": FILMS, "base.bak": THEIR_BACKUP},
     ["Moved {old}/base.txt, left by an earlier ./build.sh run, to {new}/base.txt.",
      "{old}/base.bak, left by an earlier ./build.sh run, is not touched: "
      "{new}/base.bak is there already. Deleting build/ deletes {old}/base.bak."]),
    ("a backup alone moves where it is lost otherwise",
     {"base.bak": BACKUP}, {},
     {}, {"base.bak": BACKUP},
     ["Moved {old}/base.bak, left by an earlier ./build.sh run, to {new}/base.bak."]),
    ("no catalog in the build folder: nothing to say",
     {}, {"base.txt": THEIRS},
     {}, {"base.txt": THEIRS},
     []),
]


def write_files(folder, files):
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def read_files(folder):
    files = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return files


def move_old_catalog(source, old, new):
    """The function as build.sh calls it, under the script's own shell options."""
    return subprocess.run(
        ["bash", "-c", 'set -euo pipefail; . "$1"; move_old_catalog "$2" "$3"', "bash",
         os.path.join(source, "tools", "old-catalog.sh"), old, new],
        capture_output=True, text=True)


def check(condition, what, failures):
    if not condition:
        failures.append(what)


def run_case(source, case, failures):
    what, old_before, new_before, old_after, new_after, said = case
    with tempfile.TemporaryDirectory() as scratch:
        old = os.path.join(scratch, "checkout", "build", "src")
        new = os.path.join(scratch, "Brelvo")
        os.makedirs(old)
        os.makedirs(new)
        write_files(old, old_before)
        write_files(new, new_before)
        # A catalog its owner made read-only stays read-only where it goes.
        modes = {}
        for name in old_before:
            os.chmod(os.path.join(old, name), 0o444)
            modes[name] = 0o444
        result = move_old_catalog(source, old, new)
        check(result.returncode == 0, f"{what}: ended with {result.returncode}: {result.stderr}",
              failures)
        check(read_files(old) == old_after, f"{what}: build/src holds {read_files(old)}", failures)
        check(read_files(new) == new_after, f"{what}: the new folder holds {read_files(new)}",
              failures)
        for name in set(old_before) & set(new_after):
            if new_after[name] == old_before[name]:
                mode = stat.S_IMODE(os.stat(os.path.join(new, name)).st_mode)
                check(mode == modes[name], f"{what}: {name} arrived with mode {mode:o}", failures)
        expected = [line.format(old=old, new=new) for line in said]
        check(result.stdout.splitlines() == expected,
              f"{what}: the script said {result.stdout!r}, not {expected!r}", failures)


def run_link_case(source, failures):
    """A base.txt that is a link naming its file relative to build/src/ (a catalog kept
    beside the checkout, say) still reaches that file from the new folder, also once
    build/ is deleted."""
    what = "a relative link"
    with tempfile.TemporaryDirectory() as scratch:
        old = os.path.join(scratch, "checkout", "build", "src")
        new = os.path.join(scratch, "Brelvo")
        os.makedirs(old)
        os.makedirs(new)
        films = os.path.join(scratch, "films.txt")
        write_files(scratch, {"films.txt": FILMS})
        os.symlink(os.path.join("..", "..", "..", "films.txt"), os.path.join(old, "base.txt"))
        result = move_old_catalog(source, old, new)
        check(result.returncode == 0, f"{what}: ended with {result.returncode}: {result.stderr}",
              failures)
        moved = os.path.join(new, "base.txt")
        check(os.path.islink(moved), f"{what}: the new base.txt is no link", failures)
        check(not os.path.lexists(os.path.join(old, "base.txt")),
              f"{what}: the old link is still there", failures)
        shutil.rmtree(os.path.join(scratch, "checkout", "build"))
        if os.path.realpath(moved) != os.path.realpath(films):
            failures.append(f"{what}: the new base.txt points at {os.path.realpath(moved)}")
            return
        with open(moved, "rb") as f:
            check(f.read() == FILMS, f"{what}: the films read through it changed", failures)


def run_inside_build_case(source, failures):
    """A folder inside build/ is refused before anything is built or installed."""
    folder = os.path.join(source, "build", "old-catalog-test-folder")
    result = subprocess.run([os.path.join(source, "build.sh"), "run", folder],
                            capture_output=True, text=True, stdin=subprocess.DEVNULL)
    check(result.returncode == 2, f"a folder in build/: ended with {result.returncode}",
          failures)
    check("is inside build/" in result.stderr,
          f"a folder in build/: the script said {result.stderr!r}", failures)
    check(not os.path.lexists(folder), "a folder in build/: it was made", failures)


def main():
    source = os.path.abspath(sys.argv[1])
    failures = []
    for case in CASES:
        run_case(source, case, failures)
    run_link_case(source, failures)
    run_inside_build_case(source, failures)
    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
