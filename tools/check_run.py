"""Runs `./build.sh run` as a new user does and checks where the program and its catalog go.

    python3 tools/check_run.py

On the end-to-end tests' private desktop (Xvfb, Openbox, the accessibility bus), with a home
folder of its own, from a checkout that has never been built:

1. `./build.sh run` installs what it needs, builds, installs the program into ~/Brelvo and
   starts it there, saying so; the program shows the window "Каталог дисков" and says that
   there is no catalog; once the message is closed there is an empty base.txt in ~/Brelvo,
   and none in build/.
2. A catalog of films and its backup in build/src/, as an earlier `./build.sh run` (which
   started the program there) left them: `./build.sh run` moves both into ~/Brelvo, says so,
   and the program shows every film.
3. `rm -rf build && ./build.sh run`: the program starts with the same films, byte for byte.

After each start the program is ended by its process id.
"""

import os
import shutil
import signal
import sys

repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(repo, "tests", "e2e"))

from e2e_support import (  # noqa: E402
    BACKUP_FILE, CATALOG_FILE, DATE_LABEL, MAIN_TITLE, NO_CATALOG_MESSAGE, PROGRAM_NAME,
    Desktop, E2EFailure, Film, Program, catalog_bytes, check, check_equal, film_rows,
    read_bytes, today_text, wait_for)

# Installing the packages and building on two cores, before the window can appear.
BUILD_WAIT = 40 * 60

OLD_FOLDER = os.path.join(repo, "build", "src")
FILMS = [Film("Лунный маяк", kol="2", rol="Олег Янковский"), Film("Белое солнце пустыни"),
         Film("Сталкер", note="Два диска ")]


class BuildRun:
    """`./build.sh run` started on the desktop; its output is kept in a file."""

    def __init__(self, desktop, label):
        self.desktop = desktop
        self.folder = os.path.join(desktop.env["HOME"], "Brelvo")
        self.executable = os.path.join(self.folder, PROGRAM_NAME)
        self.output_path = os.path.join(desktop.root, f"{label}.out")
        env = dict(desktop.env)
        env.update({"LANG": "ru_RU.UTF-8", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        with open(self.output_path, "wb") as output:
            self.process = desktop.spawn(label, [os.path.join(repo, "build.sh"), "run"],
                                         env=env, cwd=repo, stdout=output)

        # build.sh ends by exec'ing the program, which so keeps the script's process id.
        def program_started():
            if self.process.poll() is not None:
                raise E2EFailure(f"./build.sh run ended with {self.process.returncode} "
                                 "before the program started")
            try:
                return os.path.realpath(f"/proc/{self.process.pid}/exe") == self.executable
            except OSError:
                return False
        wait_for("./build.sh run to build and start the program", program_started,
                 timeout=BUILD_WAIT, interval=1)
        self.program = Program(desktop, self.executable, folder=self.folder)
        self.program.process = self.process

    def said(self):
        with open(self.output_path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def check_said(self, expected):
        """What the script said after the build and the install (the lines before are
        theirs: packages, compiler)."""
        said = self.said()
        check_equal(said[len(said) - len(expected):], expected, "what ./build.sh run said last")

    def end(self):
        os.kill(self.process.pid, signal.SIGTERM)
        self.program.wait_exit()


def first_start(desktop):
    run = BuildRun(desktop, "build.sh-run1")
    catalog = os.path.join(run.folder, CATALOG_FILE)
    print(f"./build.sh run built, installed and started the program in {run.folder}",
          flush=True)
    run.program.wait_window(MAIN_TITLE, active=False)
    run.program.wait_message(NO_CATALOG_MESSAGE)
    check(not os.path.exists(catalog), "base.txt was created before the message was closed")
    desktop.key("Return")
    wait_for("an empty base.txt in the program's folder",
             lambda: os.path.isfile(catalog) and os.path.getsize(catalog) == 0)
    run.program.wait_window(MAIN_TITLE)
    data = os.path.join(desktop.env["HOME"], ".local", "share")
    run.check_said([f"Brelvo is in the desktop's menu (Office): {data}/applications/brelvo.desktop,"
                    f" its icon in {data}/icons/hicolor.",
                    f"Brelvo is in {run.folder}; its catalog is {catalog}."])
    check(os.path.isfile(os.path.join(data, "applications", "brelvo.desktop")),
          "no desktop entry among the user's applications")
    check(not os.path.lexists(os.path.join(OLD_FOLDER, CATALOG_FILE)),
          "a base.txt was made in build/src/")
    print(f"the window {MAIN_TITLE!r}, the message {NO_CATALOG_MESSAGE!r} and an empty "
          "base.txt beside the installed program", flush=True)
    run.end()
    return run.folder


def start_with_films(desktop, label, expected_said):
    run = BuildRun(desktop, label)
    run.program.wait_window(MAIN_TITLE)
    wait_for("the catalog to load",
             lambda: run.program.field_text(DATE_LABEL) in desktop.today_texts())
    run.program.wait_film_list(film_rows([film.name for film in FILMS]))
    run.check_said(expected_said)
    run.end()


def main():
    check(not os.path.lexists(os.path.join(OLD_FOLDER, CATALOG_FILE)),
          f"{OLD_FOLDER}/base.txt exists already: this is not a first run")
    with Desktop("build-run") as desktop:
        folder = first_start(desktop)
        catalog = os.path.join(folder, CATALOG_FILE)

        # What an earlier ./build.sh run left: the films typed there and this morning's backup.
        os.remove(catalog)
        films = catalog_bytes(FILMS, today_text())
        backup = catalog_bytes(FILMS[:1], today_text())
        for name, data in ((CATALOG_FILE, films), (BACKUP_FILE, backup)):
            with open(os.path.join(OLD_FOLDER, name), "wb") as f:
                f.write(data)
        start_with_films(desktop, "build.sh-run2", [
            f"Moved {OLD_FOLDER}/{name}, left by an earlier ./build.sh run, to {folder}/{name}."
            for name in (CATALOG_FILE, BACKUP_FILE)] + [
            f"Brelvo is in {folder}; its catalog is {catalog}."])
        check(not os.path.lexists(os.path.join(OLD_FOLDER, CATALOG_FILE))
              and not os.path.lexists(os.path.join(OLD_FOLDER, BACKUP_FILE)),
              "the old catalog is still in build/src/")
        check(read_bytes(catalog) == films and read_bytes(os.path.join(folder, BACKUP_FILE))
              == backup, "the moved catalog or its backup changed")
        print("the catalog in build/src/ moved into the folder, with its backup; the program "
              "shows every film", flush=True)

        shutil.rmtree(os.path.join(repo, "build"))
        start_with_films(desktop, "build.sh-run3",
                         [f"Brelvo is in {folder}; its catalog is {catalog}."])
        check(read_bytes(catalog) == films, "the catalog changed across rm -rf build")
        print("after rm -rf build, ./build.sh run starts with every film", flush=True)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except E2EFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
