"""Brelvo1_0.exe under wine: moving in with a spreadsheet, and the round trip.

A table saved by LibreOffice Calc, headed with the names a Russian user gives its columns,
is chosen in the open dialog and comes in whole through the import window with Enter, its
values fitted to the catalog's fields; a report table beside it says what was changed.
Then a film's disks are returned in the lent-disks window, the catalog is exported as a
table, and that table imported into an empty catalog in another folder gives back
base.txt byte for byte.

The open dialog and the import window share their title, so the import window is told by
its X window being another. Menus are opened with the arrow keys and file names are
Latin: wine types no letter that the keyboard lacks. See windows_program_test.py for the
desktop."""

import datetime
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support import (  # noqa: E402 - the shared support lives one folder up
    APP_TITLE, CATALOG_FILE, IMPORT_TITLE, LENT_TITLE, MAIN_TITLE, Film, check, read_bytes,
    run, wait_for)
# The table and what it must become, as the Linux test of the same has them.
from import_window_test import CALC_TABLE, FILMS, REPORT, TABLE, catalog_of  # noqa: E402
from find_loans_test import open_lent_disks  # noqa: E402
from windows_program_test import WineDesktop, WineProgram  # noqa: E402

EXPORTED = "База фильмов.csv"


def file_menu_item(desktop, downs):
    """Alt gives the menu bar the keyboard, Down opens "Файл" on its first item; the item
    that many below it is chosen."""
    desktop.key("alt")
    desktop.key("Down")
    for _ in range(downs):
        desktop.key("Down")
    desktop.key("Return")


def import_table(desktop, program, name):
    """"Импорт из таблицы...": the name typed into the open dialog, then Enter in the import
    window, which is "Добавить"."""
    program.wait_active(MAIN_TITLE)
    file_menu_item(desktop, 2)
    program.wait_active(IMPORT_TITLE)
    dialog = set(desktop.windows_named(IMPORT_TITLE))
    desktop.type(name)
    desktop.key("Return")

    def import_window_active():
        program.check_running()
        focused = desktop.run(["xdotool", "getwindowfocus"], check=False).strip()
        return desktop.focused_title() == IMPORT_TITLE and focused not in dialog
    wait_for("the import window to be active", import_window_active)
    desktop.key("Return")
    program.wait_gone(IMPORT_TITLE)


def dismiss_summary(desktop, program):
    program.wait_active(APP_TITLE)
    desktop.key("Return")
    program.wait_gone(APP_TITLE)


def scenario(desktop, executable):
    program = WineProgram(desktop, executable)
    with open(program.path(CATALOG_FILE), "wb") as f:
        f.write(b"")
    with open(program.path(TABLE), "wb") as f:
        f.write(CALC_TABLE.encode("utf-8"))
    program.start()
    import_table(desktop, program, TABLE)
    dismiss_summary(desktop, program)
    days = {desktop.started, datetime.date.today()}
    program.wait_file(CATALOG_FILE, {catalog_of(FILMS, day.strftime("%d.%m.%Y")) for day in days},
                      "base.txt after the import")
    report = read_bytes(program.path(REPORT))
    check(report.startswith("\ufeffСтрока;Что сделано;Название;".encode("utf-8")),
          f"the report table beside the table: {report[:80]!r}")
    check(len(report.splitlines()) == 4, f"the report holds three rows: {report!r}")

    # The lent disks sorted by whom they went to: Коле's film first. Tab from the table goes
    # to "Возврат", which Enter presses.
    program.wait_active(MAIN_TITLE)
    open_lent_disks(desktop)
    program.wait_active(LENT_TITLE)
    desktop.key("Tab")
    desktop.key("Return")
    returned = list(FILMS)
    returned[5] = Film("Брат", rol="Сергей Бодров")
    program.wait_file(CATALOG_FILE,
                      {catalog_of(returned, day.strftime("%d.%m.%Y")) for day in days},
                      "base.txt after the return")
    desktop.key("Escape")
    program.wait_gone(LENT_TITLE)

    # "Экспорт в таблицу...": the save dialog offers the table's own name in the folder.
    program.wait_active(MAIN_TITLE)
    file_menu_item(desktop, 1)
    program.wait_active("Экспорт в таблицу")
    desktop.key("Return")
    program.wait_gone("Экспорт в таблицу")
    wait_for("the exported table", lambda: os.path.isfile(program.path(EXPORTED)))
    catalog = read_bytes(program.path(CATALOG_FILE))
    # Wine's own save dialog gives the activation back to no window: the user clicks the
    # main window's title, as the window manager's activation does.
    desktop.run(["xdotool", "search", "--onlyvisible", "--name", f"^{MAIN_TITLE}$",
                 "windowactivate", "--sync"])
    program.wait_active(MAIN_TITLE)
    desktop.key("alt+F4")
    program.wait_exit()

    fresh = WineProgram(desktop, executable)
    with open(fresh.path(CATALOG_FILE), "wb") as f:
        f.write(b"")
    shutil.copy(program.path(EXPORTED), fresh.path("export.csv"))
    fresh.start()
    import_table(desktop, fresh, "export.csv")
    dismiss_summary(desktop, fresh)
    fresh.wait_file(CATALOG_FILE, {catalog}, "base.txt imported from the export")
    fresh.wait_active(MAIN_TITLE)
    desktop.key("alt+F4")
    fresh.wait_exit()


if __name__ == "__main__":
    run("wine_table_import", scenario, WineDesktop)
