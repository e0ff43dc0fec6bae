"""Finding films and the lent disks in a catalog that is there at start, then this
morning's catalog kept as base.bak.

A word of an actor is looked for with Ctrl+F, F3 goes on to the next film with it, the
lent-disks window is opened from the menu "Правка" by its access keys (with the days since
each disk was given) and Enter on a row
selects that film in the main window. Two films are then added: base.bak must be the
catalog exactly as it was at start, and base.txt the catalog with both."""

import datetime

from e2e_support import (
    BACKUP_FILE, CATALOG_FILE, FIND_TITLE, LENT_TITLE, MAIN_TITLE, NAME_LABEL, OUT_LABEL, Film,
    Program, catalog_bytes, check, check_equal, film_rows, labels_of, read_bytes, run,
    table_rows, wait_for)

LOADED_DATE = "01.12.2026"

# Stored as loading leaves them, so that rewriting them changes none of their bytes: the
# note without its trailing space, an empty date given trimmed to its separators.
FILMS = [
    Film("Ирония судьбы", kol="2", rol="Андрей Мягков", out="Маша", date_given="31.12.25"),
    Film("Служебный роман", rol="Алиса Фрейндлих", date_given=".  ."),
    Film("Гараж", rol="Андрей Мягков", note="Рязанов", out="Борис", date_given="05.01.26"),
    Film("Вокзал для двоих", rol="Олег Басилашвили", date_given=".  ."),
]
# The first is typed over the selected "Гараж": it takes the rest of that record's fields
# (the note shown and left as it was, written as the note format writes it, with a space
# after its line). Adding clears them for the second.
ADDED = [Film("Москва слезам не верит", rol="Андрей Мягков", note="Рязанов ", out="Борис",
              date_given="05.01.26"),
         Film("Родня")]


def days_since(given):
    """The lent list's days since a date given as dd.mm.yy."""
    day, month, year = (int(part) for part in given.split("."))
    return str((datetime.date.today() - datetime.date(2000 + year, month, day)).days)


def scenario(desktop, executable):
    program = Program(desktop, executable)
    at_start = catalog_bytes(FILMS, LOADED_DATE)
    with open(program.path(CATALOG_FILE), "wb") as f:
        f.write(at_start)
    program.start()
    program.wait_window(MAIN_TITLE)
    program.wait_film_list(film_rows([f.name for f in FILMS]))

    def shows(film):
        wait_for(f"the entry fields to show {film.name!r}",
                 lambda: program.field_text(NAME_LABEL) == film.name)
        check(program.is_enabled("Удалить"), "Delete is not enabled by the selection")
        check(not program.is_enabled("Изменить"), "Change is enabled by the selection")

    # --- Ctrl+F: from the row after the current first one, the next film with the actor.
    desktop.key("ctrl+f")
    program.wait_window(FIND_TITLE)
    desktop.type("мягков")
    desktop.key("Return")
    program.wait_window_gone(FIND_TITLE)
    shows(FILMS[2])
    # --- F3: the next one, round past the end to the first film.
    program.wait_window(MAIN_TITLE)
    desktop.key("F3")
    shows(FILMS[0])
    check_equal(program.field_text(OUT_LABEL), "Маша", "the given-to field of the film found")

    # --- The lent disks, from the menu by its access keys, sorted by the given-to name.
    desktop.key("alt+Cyrillic_er")
    program.wait_menu_item("Отданные диски...")
    desktop.key("Cyrillic_i")
    lent = program.wait_window(LENT_TITLE)
    check_equal(table_rows(lent), [("3", "Гараж", "Борис", "05.01.26", days_since("05.01.26")),
                                  ("1", "Ирония судьбы", "Маша", "31.12.25",
                                   days_since("31.12.25"))],
                "the lent-disks table")
    check("Отдано фильмов: 2, дисков: 3, людям: 2." in labels_of(lent),
          f"the line above the table: {labels_of(lent)!r}")
    # Enter on the first row: the window closes and the main window shows that film.
    desktop.key("Return")
    program.wait_window_gone(LENT_TITLE)
    shows(FILMS[2])

    # --- Two films added: base.bak is the catalog as it was at start, and stays so.
    program.wait_window(MAIN_TITLE)
    desktop.click(program.field(NAME_LABEL))
    desktop.key("ctrl+a")
    desktop.type(ADDED[0].name)
    desktop.click(program.button("Добавить"))
    program.wait_file(CATALOG_FILE,
                      lambda date: catalog_bytes([(f, LOADED_DATE) for f in FILMS] + ADDED[:1],
                                                 date), "base.txt after the first addition")
    check_equal(read_bytes(program.path(BACKUP_FILE)), at_start,
                "base.bak after the first addition")
    desktop.type(ADDED[1].name)
    desktop.key("Return")
    program.wait_file(CATALOG_FILE,
                      lambda date: catalog_bytes([(f, LOADED_DATE) for f in FILMS] + ADDED,
                                                 date), "base.txt after the second addition")
    check_equal(read_bytes(program.path(BACKUP_FILE)), at_start,
                "base.bak after the second addition")

    desktop.key("alt+F4")
    check_equal(program.wait_exit(), 0, "the program's exit status after Alt+F4")


if __name__ == "__main__":
    run("find_loans", scenario)
