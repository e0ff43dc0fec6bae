"""A mistake undone: a film deleted by mistake comes back with Ctrl+Z, and a disk returned
from the lent-disks window is lent again with Ctrl+Z, the catalog file each time byte for
byte as it was before.

The film list's row is clicked and "Удалить" pressed; Ctrl+Z, with the focus still on the
button, is the menu's. In the lent-disks window Alt+В returns the current row's disks."""

from e2e_support import (
    CATALOG_FILE, LENT_TITLE, MAIN_TITLE, NAME_LABEL, OUT_LABEL, Film, Program, catalog_bytes,
    check_equal, film_rows, run, table_rows, wait_for)

LOADED_DATE = "01.12.2026"

# As loading leaves them, so that a rewrite of the same records writes the same bytes.
FILMS = [
    Film("Ирония судьбы", kol="2", rol="Андрей Мягков", out="Маша", date_given="31.12.25"),
    Film("Служебный роман", rol="Алиса Фрейндлих", date_given=".  ."),
    Film("Гараж", rol="Лия Ахеджакова", note="Рязанов", out="Борис", date_given="05.01.26"),
    Film("Вокзал для двоих", rol="Олег Басилашвили", date_given=".  ."),
]


def lent_numbers(window):
    """The numbers of the films the lent-disks window lists, in its order."""
    return [row[0] for row in table_rows(window)]


def scenario(desktop, executable):
    program = Program(desktop, executable)
    at_start = catalog_bytes(FILMS, LOADED_DATE)
    with open(program.path(CATALOG_FILE), "wb") as f:
        f.write(at_start)
    program.start()
    program.wait_window(MAIN_TITLE)
    program.wait_film_list(film_rows([f.name for f in FILMS]))

    # --- "Гараж" deleted by mistake: the film below takes its number.
    desktop.click(program.film_cell(3))
    wait_for("the fields to show Гараж", lambda: program.field_text(NAME_LABEL) == "Гараж")
    desktop.click(program.button("Удалить"))
    without = [f for f in FILMS if f.name != "Гараж"]
    program.wait_file(CATALOG_FILE, lambda _date: catalog_bytes(without, LOADED_DATE),
                      "base.txt after the delete")
    program.wait_film_list(film_rows([f.name for f in without]))
    # --- Ctrl+Z: the film back in its row with its number, the file as it was.
    desktop.key("ctrl+z")
    program.wait_file(CATALOG_FILE, lambda _date: at_start, "base.txt after Ctrl+Z")
    program.wait_film_list(film_rows([f.name for f in FILMS]))
    wait_for("the fields to show Гараж again",
             lambda: program.field_text(NAME_LABEL) == "Гараж")

    # --- Гараж's disk comes back, from the lent-disks window: its row is the first, by
    # the given-to name.
    desktop.key("alt+Cyrillic_er")
    program.wait_menu_item("Отданные диски...")
    desktop.key("Cyrillic_i")
    lent = program.wait_window(LENT_TITLE)
    check_equal(lent_numbers(lent), ["3", "1"], "the lent films")
    desktop.key("alt+Cyrillic_ve")
    wait_for("the returned film to leave the list", lambda: lent_numbers(lent) == ["1"])
    returned = [Film(f.name, f.kol, f.rol, f.note, "") if f.name == "Гараж" else f
                for f in FILMS]
    program.wait_file(CATALOG_FILE, lambda _date: catalog_bytes(returned, LOADED_DATE),
                      "base.txt after the return")
    desktop.key("Escape")
    program.wait_window_gone(LENT_TITLE)
    program.wait_window(MAIN_TITLE)
    # The fields showed Гараж: they show it returned.
    check_equal(program.field_text(OUT_LABEL), "", "the given-to field after the return")
    # --- Ctrl+Z: lent to Борис again.
    desktop.key("ctrl+z")
    program.wait_file(CATALOG_FILE, lambda _date: at_start, "base.txt after the second Ctrl+Z")
    wait_for("the given-to field to show Борис", lambda: program.field_text(OUT_LABEL) == "Борис")

    desktop.key("alt+F4")
    check_equal(program.wait_exit(), 0, "the program's exit status after Alt+F4")


if __name__ == "__main__":
    run("undo", scenario)
