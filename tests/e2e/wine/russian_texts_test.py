"""Brelvo1_0.exe under wine: what Qt itself draws speaks Russian in the static Windows
program too, and the help window opens with F1.

The name field's context menu, opened with Shift+F10, is Qt's own: its items are chosen by
their Russian access letters, "&Копировать" and "В&ставить", which the English menu does
not have, and what they did is read from the file that the next addition writes (an
English menu would leave the typed name as it was). F1 opens the window "Справка" beside
the main window; Escape closes it.

Run by CTest as `python3 <script> <path of Brelvo1_0.exe>` with BRELVO_WINE_RUN set; see
windows_program_test.py for the desktop. The keyboard has a Russian layout beside the
American one from before wine starts, as wine reads the keyboard map only then."""

import functools
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from e2e_support import (  # noqa: E402 - the shared support lives one folder up
    CATALOG_FILE, MAIN_TITLE, Film, catalog_bytes, run, wait_for)
from windows_program_test import WineDesktop, WineProgram  # noqa: E402

SEED_DATE = "01.12.2026"
SEEDED = [Film("Солярис", rol="Донатас Банионис", date_given=".  .")]
HELP_TITLE = "Справка"


def program_windows(desktop):
    """The program's windows on the screen, a popup menu among them."""
    return set(desktop.run(["xdotool", "search", "--onlyvisible", "--class", "brelvo1_0.exe"],
                           check=False).split())


def context_menu(desktop, letter):
    """Opens the focused field's context menu with Shift+F10 and, once it is on the screen,
    types the access letter of one of its items."""
    before = program_windows(desktop)
    desktop.key("shift+F10")
    wait_for("the field's context menu", lambda: program_windows(desktop) - before)
    desktop.key(letter)
    wait_for("the context menu to close", lambda: not program_windows(desktop) - before)


def scenario(desktop, executable):
    program = WineProgram(desktop, executable)
    with open(program.path(CATALOG_FILE), "wb") as f:
        f.write(catalog_bytes(SEEDED, SEED_DATE))
    program.start()
    program.wait_active(MAIN_TITLE)

    # A name typed and selected, copied and pasted after itself through the menu.
    desktop.type("Stalker")
    desktop.key("shift+Home")
    context_menu(desktop, "Cyrillic_ka")  # "&Копировать"
    desktop.key("End")
    context_menu(desktop, "Cyrillic_es")  # "В&ставить"
    desktop.key("Return")
    added = Film("StalkerStalker")
    seeded = [(film, SEED_DATE) for film in SEEDED]
    program.wait_file(CATALOG_FILE, {catalog_bytes(seeded + [added], day)
                                     for day in desktop.today_texts()},
                      "base.txt after adding the name pasted from the context menu")

    # The help window, and Escape.
    desktop.key("F1")
    program.wait_active(HELP_TITLE)
    desktop.key("Escape")
    program.wait_gone(HELP_TITLE)
    program.wait_active(MAIN_TITLE)

    desktop.key("alt+F4")
    program.wait_exit()


if __name__ == "__main__":
    run("wine_russian_texts", scenario, functools.partial(WineDesktop, cyrillic_keys=True))
