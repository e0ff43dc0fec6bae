"""Brelvo1_0.exe under wine: finding films and the lent disks, and base.bak.

Ctrl+F looks for a word of an actor, F3 goes on to the next film with it, and the
lent-disks window opened from the menu "Правка" selects the film on its first row with
Enter. Wine offers no accessibility bus, so what each step selected is read from the file:
the name field is then extended and Enter adds a record made of the selected one's fields.
After the two additions base.bak must be the catalog exactly as it was at start.

Run by CTest as `python3 <script> <path of Brelvo1_0.exe>` with BRELVO_WINE_RUN set; see
windows_program_test.py for the desktop and for why the text typed is Latin."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from e2e_support import (  # noqa: E402 - the shared support lives one folder up
    BACKUP_FILE, CATALOG_FILE, FIND_TITLE, LENT_TITLE, MAIN_TITLE, Film, catalog_bytes,
    check_equal, read_bytes, run)
from windows_program_test import WineDesktop, WineProgram  # noqa: E402

SEED_DATE = "01.12.2026"
# As loading leaves them, so that the rewrites keep their lines byte for byte.
SEEDED = [
    Film("Крепкий орешек", kol="2", rol="Bruce Willis", out="Маша", date_given="31.12.25"),
    Film("Солярис", rol="Донатас Банионис", date_given=".  ."),
    Film("Армагеддон", rol="Bruce Willis", note="астероид", out="Борис", date_given="05.01.26"),
    Film("Сталкер", rol="Александр Кайдановский", date_given=".  ."),
]


def copy_of(film, suffix):
    """The record Add makes of the fields showing film, its name extended. Its date of the
    last change is the film's too: a selection shows it, and only a click in the name
    field would put today's there. The note, shown and left as it was, is written as the
    note format writes it: with a space after its line."""
    note = film.note + " " if film.note else ""
    return Film(film.name + suffix, kol=film.kol, rol=film.rol, note=note, out=film.out,
                date_given=film.date_given)


def open_lent_disks(desktop):
    """The lent disks from the menu: Alt, the second menu, its last item (Up from the
    first goes round to it)."""
    desktop.key("alt")
    desktop.key("Right")
    desktop.key("Down")
    desktop.key("Up")
    desktop.key("Return")


def scenario(desktop, executable):
    program = WineProgram(desktop, executable)
    at_start = catalog_bytes(SEEDED, SEED_DATE)
    with open(program.path(CATALOG_FILE), "wb") as f:
        f.write(at_start)
    program.start()
    program.wait_active(MAIN_TITLE)
    seeded = [(film, SEED_DATE) for film in SEEDED]

    # --- Ctrl+F from the first row finds the third film; F3 goes on round the end to the
    # first. The focus is then in the film list, on the film found: Tab goes on past
    # "Удалить" and round to the name field, where typing after the name and Enter add a
    # copy of the film shown.
    desktop.key("ctrl+f")
    program.wait_active(FIND_TITLE)
    desktop.type("WILLIS")
    desktop.key("Return")
    program.wait_gone(FIND_TITLE)
    program.wait_active(MAIN_TITLE)
    desktop.key("F3")
    desktop.key("Tab", "Tab", "End")
    desktop.type(" 2")
    desktop.key("Return")
    first = copy_of(SEEDED[0], " 2")
    program.wait_file(CATALOG_FILE, {catalog_bytes(seeded + [(first, SEED_DATE)], SEED_DATE)},
                      "base.txt after adding a copy of the film F3 found")
    check_equal(read_bytes(program.path(BACKUP_FILE)), at_start,
                "base.bak after the first addition")

    # --- The lent disks from the menu. Sorted by the given-to name, Борис's film comes
    # first; Enter selects it, with the focus in the film list again.
    open_lent_disks(desktop)
    program.wait_active(LENT_TITLE)
    desktop.key("Return")
    program.wait_gone(LENT_TITLE)
    program.wait_active(MAIN_TITLE)
    desktop.key("Tab", "Tab", "End")
    desktop.type(" 3")
    desktop.key("Return")
    second = copy_of(SEEDED[2], " 3")
    program.wait_file(CATALOG_FILE,
                      {catalog_bytes(seeded + [(first, SEED_DATE), (second, SEED_DATE)],
                                     SEED_DATE)},
                      "base.txt after adding a copy of the film chosen in the lent list")
    check_equal(read_bytes(program.path(BACKUP_FILE)), at_start,
                "base.bak after the second addition")

    desktop.key("alt+F4")
    check_equal(program.wait_exit(), 0, "the exit status after Alt+F4")


if __name__ == "__main__":
    run("wine_find_loans", scenario, WineDesktop)
