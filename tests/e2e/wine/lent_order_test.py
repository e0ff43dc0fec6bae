"""Brelvo1_0.exe under wine: the order of the lent-disks window.

Sorted by the given-to name, one person's films stand in number order, Latin names before
Cyrillic ones, letter case aside, and the order is the same at every opening. Wine offers
no accessibility bus, so each row is read back by choosing it: Enter selects its film in
the main window, and typing after the name and Enter add a copy of that film, which the
file then shows.

Run by CTest as `python3 <script> <path of Brelvo1_0.exe>` with BRELVO_WINE_RUN set; see
windows_program_test.py for the desktop and for why the text typed is Latin."""

import os
import sys

# This folder first: its find_loans_test is the wine one, not the one a folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support import (  # noqa: E402 - the shared support lives one folder up
    CATALOG_FILE, LENT_TITLE, MAIN_TITLE, Film, catalog_bytes, run)
from find_loans_test import SEED_DATE, copy_of, open_lent_disks  # noqa: E402
from windows_program_test import WineDesktop, WineProgram  # noqa: E402

GIVEN_TO = ["Маша", "Boris", "Маша", "anna", "Алла", "Маша", "Борис", "Маша", "Charlie"]
SEEDED = [Film("Film %d" % (i + 1), out=name, date_given="01.01.26")
          for i, name in enumerate(GIVEN_TO)]


def lent_order(films):
    """The numbers of the lent films as the window lists them: by name, Latin first."""
    def key(number):
        name = films[number - 1].out
        return (not name[0].isascii(), name.casefold(), number)
    return sorted(range(1, len(films) + 1), key=key)


def scenario(desktop, executable):
    program = WineProgram(desktop, executable)
    with open(program.path(CATALOG_FILE), "wb") as f:
        f.write(catalog_bytes(SEEDED, SEED_DATE))
    program.start()
    program.wait_active(MAIN_TITLE)
    films = list(SEEDED)

    # Rows of the window to read, each at an opening of its own: the first, one person's
    # films in the middle and at the end, and the middle one again after the list changed.
    for step, row in enumerate([0, 5, 8, 6]):
        chosen = lent_order(films)[row]
        open_lent_disks(desktop)
        program.wait_active(LENT_TITLE)
        for _ in range(row):
            desktop.key("Down")
        desktop.key("Return")
        program.wait_gone(LENT_TITLE)
        program.wait_active(MAIN_TITLE)
        # The focus is in the film list, on the film chosen: Tab goes on past "Удалить"
        # and round to the name field.
        desktop.key("Tab", "Tab", "End")
        suffix = " %d" % step
        desktop.type(suffix)
        desktop.key("Return")
        films.append(copy_of(films[chosen - 1], suffix))
        program.wait_file(CATALOG_FILE, {catalog_bytes(films, SEED_DATE)},
                          "base.txt after adding a copy of row %d of the lent list" % row)

    desktop.key("alt+F4")
    program.wait_exit()


if __name__ == "__main__":
    run("wine_lent_order", scenario, WineDesktop)
