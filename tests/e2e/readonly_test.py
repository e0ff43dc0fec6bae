"""A catalog file without write permission.

Adding a film shows it in the film list and then reports "File access denied." in the
error box; the file keeps its content and its permissions, the entry fields keep what was
typed, and the program goes on running. At the end it tries once more, and says that the
film is not in base.txt."""

import os
import stat

from e2e_support import (
    APP_TITLE, CATALOG_FILE, MAIN_TITLE, NAME_LABEL, Film, Program, atspi, catalog_bytes,
    check, check_equal, find_all, film_rows, labels_of, read_bytes, run)

KEPT = Film("Ирония судьбы", kol="2", rol="Андрей Мягков", note="Новогодний ")
ADDED = "Служебный роман"
NOT_SAVED_AT_END = ("Последние изменения каталога не удалось записать в файл базы \"base.txt\": "
                    "в нём их нет, и с закрытием программы они пропадут.")


def scenario(desktop, executable):
    program = Program(desktop, executable)
    catalog = program.path(CATALOG_FILE)
    content = catalog_bytes([KEPT], "31.12.2003")
    with open(catalog, "wb") as f:
        f.write(content)
    os.chmod(catalog, 0o444)

    program.start()
    program.wait_window(MAIN_TITLE)
    program.wait_film_list(film_rows([KEPT.name]))
    check_equal(program.message_windows(), [], "message windows at start")

    desktop.type(ADDED)
    desktop.key("Return")
    error = program.wait_message("File access denied.")
    check_equal(labels_of(error), ["File access denied."], "the texts of the error box")
    check(find_all(error, role=atspi().ROLE_IMAGE), "the error box shows no icon")
    # The film list took the film before the file refused it.
    program.wait_film_list(film_rows([KEPT.name, ADDED]))
    check_equal(read_bytes(catalog), content, "base.txt after the refused rewrite")

    desktop.key("Return")
    program.wait_window_gone(APP_TITLE)
    program.wait_window(MAIN_TITLE)
    check_equal(program.field_text(NAME_LABEL), ADDED, "the name field after the failure")
    check_equal(read_bytes(catalog), content, "base.txt after the error box closed")
    check_equal(stat.S_IMODE(os.stat(catalog).st_mode), 0o444, "base.txt's permissions")
    check_equal(sorted(os.listdir(program.folder)), sorted([program.executable.split("/")[-1],
                                                            CATALOG_FILE]),
                "the files beside the program (no temporary file left behind)")

    desktop.key("alt+F4")
    program.wait_message(NOT_SAVED_AT_END + "\n\nFile access denied.")
    desktop.key("Return")
    check_equal(program.wait_exit(), 0, "the program's exit status after Alt+F4")
    check_equal(read_bytes(catalog), content, "base.txt after the end")


if __name__ == "__main__":
    run("readonly", scenario)
