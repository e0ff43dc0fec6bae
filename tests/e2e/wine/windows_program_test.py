"""Brelvo1_0.exe, the Windows build, under wine: the first start in an empty folder, an
addition to a catalog that holds records already, the export, and an addition under a
short date format that names the month.

Run by CTest as `python3 <script> <path of Brelvo1_0.exe>`, with BRELVO_WINE_RUN naming
the wine wrapper of the build. Wine offers no accessibility bus, so the windows are found
by their titles (xdotool) and what the program did is read from the files it writes. The
text typed is Latin: wine does not follow a keyboard map changed while it runs, which is
how xdotool types letters the keyboard lacks. Wine takes the regional settings from LANG,
so under ru_RU.UTF-8 the date the program stores is today's date as dd.MM.yyyy."""

import contextlib
import datetime
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from e2e_support import (  # noqa: E402 - the shared support lives one folder up
    APP_TITLE, CATALOG_FILE, EXPORT_FILE, EXPORT_TITLE, MAIN_TITLE, WAIT, Desktop, E2EFailure,
    Film, catalog_bytes, check, check_equal, export_page_bytes, read_bytes, run, wait_for)

EXE_NAME = "Brelvo1_0.exe"
# Records in the catalog before the program starts, Cyrillic as users' catalogs are. Every
# field is filled to its ends (loading trims fields, a rewrite aligns them again), so that
# their lines must come back byte for byte.
SEEDED = [Film("Лунный маяк", kol="2", rol="Олег Янковский", note="Подарок от Лены",
               out="Серёже", date_given="01.05.24"),
          Film("Дом у реки", kol="10", rol="Ё", note="№ 5", out="Ане", date_given="31.12.99")]
SEED_DATE = "01.02.2003"
ADDED = Film("Test film")


class WineDesktop(Desktop):
    """An X server with a window manager, without the accessibility bus that wine does not
    use, and wine's own server for the program's prefix."""

    def __init__(self, name, cyrillic_keys=False):
        super().__init__(name)
        # A Russian layout beside the American one, set before wine starts, so that the
        # Cyrillic letters can be typed: wine reads the keyboard map only then, and follows
        # no key that xdotool binds later.
        self.cyrillic_keys = cyrillic_keys
        self.wine_run = os.environ.get("BRELVO_WINE_RUN", "")
        check(os.access(self.wine_run, os.X_OK), "BRELVO_WINE_RUN names no wine wrapper "
              "(run through ctest)")
        self.env["WINEPREFIX"] = os.environ.get("WINEPREFIX") or os.path.join(
            os.environ.get("XDG_CACHE_HOME") or os.path.join(os.environ["HOME"], ".cache"),
            "brelvo", "wineprefix")

    def __enter__(self):
        try:
            self._check_locale()
            self._adopt_orphans()
            self._start_x()
            if self.cyrillic_keys:
                self.run(["setxkbmap", "-layout", "us,ru"])
            self._start_window_manager()
            # A wine server that earlier tests left running belongs to no display; the
            # program must start one of its own on this desktop's.
            self.run(["/usr/lib/wine/wineserver", "-w"], check=False)
        except BaseException:
            self.report_failure()
            self.stop()
            raise
        return self

    def stop(self):
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=self.env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        super().stop()

    def windows_named(self, title):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                env=self.env, capture_output=True)
        return result.stdout.decode().split()

    def focused_title(self):
        """The title of the window that has the X input focus. Wine sets that focus itself
        once it has made the window active (the window manager only offers it), so keys
        sent after this reach the program; the window manager's active window can be
        there a moment earlier, and a key sent then is lost."""
        return self.run(["xdotool", "getwindowfocus", "getwindowname"], check=False).strip()


class WineProgram:
    def __init__(self, desktop, executable, folder=None):
        self.desktop = desktop
        self.folder = folder or desktop.new_folder()
        self.executable = os.path.join(self.folder, EXE_NAME)
        shutil.copy2(executable, self.executable)
        self.process = None

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self):
        env = dict(self.desktop.env, LANG="ru_RU.UTF-8")
        # Started from another folder: the program must find its files beside itself.
        self.process = self.desktop.spawn("Brelvo1_0", [self.desktop.wine_run, self.executable],
                                          env=env, cwd=self.desktop.root)
        return self

    def check_running(self):
        if self.process.poll() is not None:
            raise E2EFailure(f"the program ended unexpectedly (exit {self.process.poll()})")

    def wait_active(self, title):
        """Waits until the window with this title is shown and has the keyboard."""
        def probe():
            self.check_running()
            return self.desktop.windows_named(title) and self.desktop.focused_title() == title
        wait_for(f"the window {title!r} to be active", probe)

    def wait_gone(self, title):
        wait_for(f"the window {title!r} to close", lambda: not self.desktop.windows_named(title))

    def wait_exit(self):
        try:
            return self.process.wait(WAIT)
        except subprocess.TimeoutExpired:
            raise E2EFailure("the program did not end") from None

    def wait_file(self, name, expected, what):
        path = self.path(name)

        def probe():
            return os.path.isfile(path) and read_bytes(path) in expected
        try:
            wait_for(what, probe, timeout=15)
        except E2EFailure:
            actual = read_bytes(path) if os.path.isfile(path) else None
            raise E2EFailure(f"{what}: expected one of {expected!r}, found {actual!r}") from None


def first_start(desktop, executable):
    program = WineProgram(desktop, executable).start()
    catalog = program.path(CATALOG_FILE)
    # The missing catalog is reported first, and created only once the message is read.
    program.wait_active(APP_TITLE)
    check(not os.path.exists(catalog), "base.txt was created before the message was closed")
    desktop.key("Return")
    program.wait_gone(APP_TITLE)
    program.wait_file(CATALOG_FILE, {b""}, "an empty base.txt beside the program")
    program.wait_active(MAIN_TITLE)
    desktop.key("alt+F4")
    check_equal(program.wait_exit(), 0, "the exit status after Alt+F4")
    check_equal(sorted(os.listdir(program.folder)), sorted([CATALOG_FILE, EXE_NAME]),
                "the program's folder after the first start")


def add_and_export(desktop, executable):
    program = WineProgram(desktop, executable)
    with open(program.path(CATALOG_FILE), "wb") as f:
        f.write(catalog_bytes(SEEDED, SEED_DATE))
    program.start()
    # The catalog is there: no message, the main window with the name field focused.
    program.wait_active(MAIN_TITLE)
    check(not desktop.windows_named(APP_TITLE), "a message window at a start with a catalog")

    desktop.type(ADDED.name)
    desktop.key("Return")
    # The new record, numbered after the loaded ones and dated today as dd.MM.yyyy, is
    # written beside them; the loaded lines stay byte for byte.
    expected = {catalog_bytes([(film, SEED_DATE) for film in SEEDED] + [ADDED], day)
                for day in desktop.today_texts()}
    program.wait_file(CATALOG_FILE, expected, "base.txt after the addition")
    check_equal(len(read_bytes(program.path(CATALOG_FILE))), 3 * 167, "the catalog's size")

    # File, Export: Alt gives the menu bar the keyboard, Down opens its first menu on its
    # first item; OK has the focus in the dialog.
    desktop.key("alt")
    desktop.key("Down")
    desktop.key("Return")
    program.wait_active(EXPORT_TITLE)
    desktop.key("Return")
    program.wait_gone(EXPORT_TITLE)
    entries = [(1, SEEDED[0].name), (2, SEEDED[1].name), (3, ADDED.name)]
    program.wait_file(EXPORT_FILE, {export_page_bytes(entries, day)
                                    for day in desktop.today_texts()},
                      "the export page, in Windows-1251")

    program.wait_active(MAIN_TITLE)
    desktop.key("alt+F4")
    check_equal(program.wait_exit(), 0, "the exit status after Alt+F4")


@contextlib.contextmanager
def short_date_format(desktop, date_format):
    """The user's short date format set to date_format in the prefix's regional settings
    (where Windows keeps it, and wine reads it), and set back afterwards."""
    key = r"HKCU\Control Panel\International"
    env = dict(desktop.env, LANG="ru_RU.UTF-8")  # another locale would reset the settings

    def reg(*args):
        result = subprocess.run([desktop.wine_run, "reg", *args], env=env, capture_output=True,
                                timeout=WAIT)
        return result.returncode, result.stdout.decode(errors="replace")
    code, shown = reg("query", key, "/v", "sShortDate")
    found = re.search(r"sShortDate\s+REG_SZ\s+(\S+)", shown) if code == 0 else None
    check_equal(reg("add", key, "/v", "sShortDate", "/d", date_format, "/f")[0], 0,
                f"setting the short date format {date_format!r}")
    try:
        yield
    finally:
        if found:
            reg("add", key, "/v", "sShortDate", "/d", found.group(1), "/f")
        else:
            reg("delete", key, "/v", "sShortDate", "/f")


def month_named_short_date(desktop, executable):
    """Windows' own "dd-MMM-yy": the date of the last change keeps the user's order and
    separator, the month as a number (24-12-26), not the American 12/24/26."""
    with short_date_format(desktop, "dd-MMM-yy"):
        program = WineProgram(desktop, executable)
        with open(program.path(CATALOG_FILE), "wb") as f:
            f.write(catalog_bytes(SEEDED, SEED_DATE))
        program.start()
        program.wait_active(MAIN_TITLE)
        desktop.type(ADDED.name)
        desktop.key("Return")
        # The date given, untouched, has the user's separator too.
        added = Film(ADDED.name, date_given="  -  -  ")
        days = {desktop.started, datetime.date.today()}
        expected = {catalog_bytes([(film, SEED_DATE) for film in SEEDED] + [added],
                                  day.strftime("%d-%m-%y")) for day in days}
        program.wait_file(CATALOG_FILE, expected, "base.txt after the addition under dd-MMM-yy")
        desktop.key("alt+F4")
        check_equal(program.wait_exit(), 0, "the exit status after Alt+F4")


def scenario(desktop, executable):
    first_start(desktop, executable)
    add_and_export(desktop, executable)
    month_named_short_date(desktop, executable)


if __name__ == "__main__":
    run("windows_program", scenario, WineDesktop)
