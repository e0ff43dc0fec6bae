"""Brelvo1_0.exe under wine: a film deleted by mistake comes back with Ctrl+Z, and a disk
returned from the lent-disks window is lent again with Ctrl+Z, the catalog file each time
byte for byte as it was before.

Wine offers no accessibility bus: the film is selected with Ctrl+F, the keys go where the
tab order takes them, and what the program did is read from the file (see
windows_program_test.py for the desktop and for why the text typed is Latin)."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from e2e_support import (  # noqa: E402 - the shared support lives one folder up
    CATALOG_FILE, FIND_TITLE, LENT_TITLE, MAIN_TITLE, Film, catalog_bytes, run)
from windows_program_test import WineDesktop, WineProgram  # noqa: E402

SEED_DATE = "01.12.2026"
# As loading leaves them, so that the rewrites keep their lines byte for byte.
SEEDED = [
    Film("Крепкий орешек", kol="2", rol="Bruce Willis", out="Маша", date_given="31.12.25"),
    Film("Solaris", rol="Донатас Банионис", date_given=".  ."),
    Film("Армагеддон", rol="Bruce Willis", note="астероид", out="Борис", date_given="05.01.26"),
    Film("Сталкер", rol="Александр Кайдановский", date_given=".  ."),
]


def scenario(desktop, executable):
    program = WineProgram(desktop, executable)
    at_start = catalog_bytes(SEEDED, SEED_DATE)
    with open(program.path(CATALOG_FILE), "wb") as f:
        f.write(at_start)
    program.start()
    program.wait_active(MAIN_TITLE)

    # --- "Solaris" found and deleted by mistake: the find leaves the focus in the film
    # list, on the film found; Tab goes on to "Удалить", the last control, and Space
    # presses it.
    desktop.key("ctrl+f")
    program.wait_active(FIND_TITLE)
    desktop.type("Solaris")
    desktop.key("Return")
    program.wait_gone(FIND_TITLE)
    program.wait_active(MAIN_TITLE)
    desktop.key("Tab")
    desktop.key("space")
    without = [f for f in SEEDED if f.name != "Solaris"]
    program.wait_file(CATALOG_FILE, {catalog_bytes(without, SEED_DATE)},
                      "base.txt after the delete")
    # --- Ctrl+Z on the button: the film back with its number, the file as it was.
    desktop.key("ctrl+z")
    program.wait_file(CATALOG_FILE, {at_start}, "base.txt after Ctrl+Z")

    # --- The lent disks from the menu (its last item); Борис's film is the first row. Tab
    # goes from the table to "Возврат", and Space presses it.
    desktop.key("alt")
    desktop.key("Right")
    desktop.key("Down")
    desktop.key("Up")
    desktop.key("Return")
    program.wait_active(LENT_TITLE)
    desktop.key("Tab")
    desktop.key("space")
    returned = [Film(f.name, f.kol, f.rol, f.note, "") if f.out == "Борис" else f
                for f in SEEDED]
    program.wait_file(CATALOG_FILE, {catalog_bytes(returned, SEED_DATE)},
                      "base.txt after the return")
    desktop.key("Escape")
    program.wait_gone(LENT_TITLE)
    program.wait_active(MAIN_TITLE)
    # --- Ctrl+Z: lent to Борис again.
    desktop.key("ctrl+z")
    program.wait_file(CATALOG_FILE, {at_start}, "base.txt after the second Ctrl+Z")

    desktop.key("alt+F4")
    program.wait_exit()


if __name__ == "__main__":
    run("wine_undo", scenario, WineDesktop)
