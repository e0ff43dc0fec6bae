"""A working session with the catalog, from an empty folder to a restart.

Three films are typed in (one with a disk count, a lead actor, a note, a given-to name
and a date given), one is picked with the mouse in the film list and changed, another is
deleted, the list is exported through the File menu, the window is closed with Alt+F4,
and the next start shows the same catalog. After each step the catalog file must hold
exactly the lines the fixed-width format gives for the records."""

from e2e_support import (
    ACTOR_LABEL, CATALOG_FILE, COUNT_LABEL, DATE_GIVEN_LABEL, DATE_LABEL,
    EXPORT_FILE, EXPORT_TITLE, MAIN_TITLE, NAME_LABEL, NO_CATALOG_MESSAGE, NOTE_LABEL,
    OUT_LABEL, Film, Program, catalog_bytes, check, check_equal, export_page_bytes,
    film_rows, read_bytes, run, wait_for)

LUNNY = Film("Лунный маяк")
# The note field holds one line; the program stores each line followed by a space.
SOLNCE = Film("Белое солнце пустыни", kol="3", rol="Анатолий Кузнецов",
              note="Подарок от Лены ", out="Серёже", date_given="01.05.24")
DOM = Film("Дом у реки")


def scenario(desktop, executable):
    program = Program(desktop, executable).start()
    program.dismiss_message(NO_CATALOG_MESSAGE)
    program.wait_window(MAIN_TITLE)

    def catalog_holds(films, what):
        program.wait_file(CATALOG_FILE, lambda date: catalog_bytes(films, date), what)

    # --- Adding: Enter in the name field, Enter in the date-given field, the button.
    desktop.type(LUNNY.name)
    desktop.key("Return")
    catalog_holds([LUNNY], "base.txt after the first film")
    program.wait_film_list(film_rows([LUNNY.name]))

    desktop.click(program.field(NAME_LABEL))
    desktop.type(SOLNCE.name)
    desktop.key("Tab")
    desktop.type(SOLNCE.rol)  # an actor that is not among the presets
    desktop.key("Tab")
    desktop.type("Подарок от Лены")
    desktop.key("Tab", "Tab")  # over the read-only date field to the disk count
    desktop.type(SOLNCE.kol)
    desktop.key("Tab")
    desktop.type(SOLNCE.out)
    desktop.key("Tab")
    desktop.type("010524")
    desktop.key("Return")
    catalog_holds([LUNNY, SOLNCE], "base.txt after the second film")
    program.wait_film_list(film_rows([LUNNY.name, SOLNCE.name]))
    # Ready for the next film.
    fields = program.fields()
    check_equal((fields[NAME_LABEL], fields[COUNT_LABEL], fields[ACTOR_LABEL],
                 fields[NOTE_LABEL], fields[OUT_LABEL]), ("", "1", "", "", ""),
                "the entry fields after an addition")
    check(program.has_focus(NAME_LABEL), "the focus is not back in the name field")

    desktop.type(DOM.name)
    desktop.click(program.button("Добавить"))
    catalog_holds([LUNNY, SOLNCE, DOM], "base.txt after the third film")
    program.wait_film_list(film_rows([LUNNY.name, SOLNCE.name, DOM.name]))

    # --- Selecting the second film with the mouse shows its record.
    desktop.click(program.film_cell(2))
    wait_for("the entry fields to show the second film",
             lambda: program.field_text(NAME_LABEL) == SOLNCE.name)
    check_equal(program.fields(), {
        NAME_LABEL: SOLNCE.name, COUNT_LABEL: "3", ACTOR_LABEL: SOLNCE.rol,
        DATE_LABEL: program.field_text(DATE_LABEL), NOTE_LABEL: SOLNCE.note,
        OUT_LABEL: SOLNCE.out, DATE_GIVEN_LABEL: "01.05.24"}, "the fields of the selection")
    check(program.is_enabled("Удалить"), "Delete is not enabled by the selection")
    check(not program.is_enabled("Изменить"), "Change is enabled before anything was typed")

    # --- Changing it. A click in the name field puts today's date and a count of one
    # into the fields; typing enables Change.
    desktop.click(program.field(NAME_LABEL))
    desktop.key("End")
    desktop.type(" (реставрация)")
    wait_for("Change to be enabled by typing", lambda: program.is_enabled("Изменить"))
    desktop.click(program.field(OUT_LABEL))
    desktop.key("ctrl+a")
    desktop.type("Маше")
    desktop.click(program.button("Изменить"))
    # The note field showed the stored note, its trailing space included; it was not
    # edited, so Change writes it back exactly as it was.
    changed = Film("Белое солнце пустыни (реставрация)", kol="1", rol=SOLNCE.rol,
                   note=SOLNCE.note, out="Маше", date_given="01.05.24")
    catalog_holds([LUNNY, changed, DOM], "base.txt after the change")
    program.wait_film_list(film_rows([LUNNY.name, changed.name, DOM.name]))
    check(not program.is_enabled("Изменить"), "Change is still enabled after storing")

    # --- Deleting the first film: the others move up and are renumbered.
    desktop.click(program.film_cell(1))
    wait_for("the entry fields to show the first film",
             lambda: program.field_text(NAME_LABEL) == LUNNY.name)
    desktop.click(program.button("Удалить"))
    catalog_holds([changed, DOM], "base.txt after the deletion")
    program.wait_film_list(film_rows([changed.name, DOM.name]))
    check_equal(program.field_text(NAME_LABEL), "", "the name field after the deletion")

    # --- Export through the File menu by its access keys; OK has the focus.
    desktop.key("alt+Cyrillic_ef")
    program.wait_menu_item("Экспорт базы")
    desktop.key("Cyrillic_e")
    program.wait_window(EXPORT_TITLE)
    desktop.key("Return")
    program.wait_window_gone(EXPORT_TITLE)
    entries = [(1, changed.name), (2, DOM.name)]
    program.wait_file(EXPORT_FILE, lambda date: export_page_bytes(entries, date),
                      "the export page")
    program.wait_window(MAIN_TITLE)
    # Back from the dialog, the catalog is not loaded a second time.
    program.wait_film_list(film_rows([changed.name, DOM.name]))

    # --- Closing saves nothing more: every change is on disk already.
    catalog_before = read_bytes(program.path(CATALOG_FILE))
    page_before = read_bytes(program.path(EXPORT_FILE))
    desktop.key("alt+F4")
    check_equal(program.wait_exit(), 0, "the program's exit status after Alt+F4")
    check_equal(read_bytes(program.path(CATALOG_FILE)), catalog_before, "base.txt at exit")

    # --- The next start shows the same list, and the loaded record as it was stored
    # (reading trims every field, so the note loses its trailing spaces).
    program.start()
    program.wait_window(MAIN_TITLE)
    wait_for("the date field to show today's date",
             lambda: program.field_text(DATE_LABEL) in desktop.today_texts())
    check_equal(program.message_windows(), [], "message windows at the restart")
    program.wait_film_list(film_rows([changed.name, DOM.name]))
    desktop.click(program.film_cell(1))
    wait_for("the entry fields to show the loaded film",
             lambda: program.field_text(NAME_LABEL) == changed.name)
    shown = program.fields()
    check_equal((shown[COUNT_LABEL], shown[ACTOR_LABEL], shown[NOTE_LABEL], shown[OUT_LABEL],
                 shown[DATE_GIVEN_LABEL]),
                ("1", changed.rol, "Подарок от Лены", "Маше", "01.05.24"),
                "the fields of the loaded film")
    check_equal(read_bytes(program.path(CATALOG_FILE)), catalog_before, "base.txt after loading")
    check_equal(read_bytes(program.path(EXPORT_FILE)), page_before, "the page after loading")

    desktop.key("alt+F4")
    check_equal(program.wait_exit(), 0, "the program's exit status after Alt+F4")


if __name__ == "__main__":
    run("records", scenario)
