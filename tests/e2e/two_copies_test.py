"""Two copies of the program on one folder.

Copy B is started first, copy A after it; A adds a film and is closed. B, which read the
catalog before A wrote it, then tries to add a film of its own: it says that another
program changed the catalog and writes nothing, so A's film stays in base.txt. A copy
started after that sees both the old film and A's."""

import os

from e2e_support import (
    APP_TITLE, CATALOG_FILE, MAIN_TITLE, NAME_LABEL, Film, Program, catalog_bytes, check_equal,
    film_rows, labels_of, read_bytes, run)

KEPT = Film("Ирония судьбы", kol="2")
BY_A = "Служебный роман"
BY_B = "Гараж"
CHANGED_MESSAGE = (
    'Файл базы "base.txt" изменила другая программа (или другая копия этой) после того, '
    "как эта его прочитала. Чтобы не стереть те изменения, запись в файл не сделана. "
    "Закройте программу и откройте её снова.")


def scenario(desktop, executable):
    copy_b = Program(desktop, executable)
    catalog = copy_b.path(CATALOG_FILE)
    with open(catalog, "wb") as f:
        f.write(catalog_bytes([KEPT], "31.12.2003"))
    copy_b.start()
    copy_b.wait_window(MAIN_TITLE)
    copy_b.wait_film_list(film_rows([KEPT.name]))

    copy_a = Program(desktop, executable, folder=copy_b.folder).start()
    copy_a.wait_window(MAIN_TITLE)
    copy_a.wait_film_list(film_rows([KEPT.name]))
    desktop.type(BY_A)
    desktop.key("Return")
    copy_a.wait_film_list(film_rows([KEPT.name, BY_A]))
    after_a = read_bytes(catalog)
    check_equal(len(after_a), 2 * 167, "the size of base.txt after copy A's film")
    desktop.key("alt+F4")
    check_equal(copy_a.wait_exit(), 0, "copy A's exit status")

    copy_b.wait_window(MAIN_TITLE)
    desktop.click(copy_b.field(NAME_LABEL))
    desktop.type(BY_B)
    desktop.key("Return")
    message = copy_b.wait_message(CHANGED_MESSAGE)
    check_equal(labels_of(message), [CHANGED_MESSAGE], "the texts of copy B's message")
    check_equal(read_bytes(catalog), after_a, "base.txt after copy B's refused film")
    desktop.key("Return")
    copy_b.wait_window_gone(APP_TITLE)
    copy_b.wait_window(MAIN_TITLE)
    copy_b.wait_film_list(film_rows([KEPT.name]))
    check_equal(copy_b.field_text(NAME_LABEL), BY_B, "copy B's name field keeps what was typed")
    desktop.key("alt+F4")
    check_equal(copy_b.wait_exit(), 0, "copy B's exit status")
    # Copy A's first save kept the catalog it had read as base.bak; B, refused, kept none.
    check_equal(sorted(os.listdir(copy_b.folder)), sorted([os.path.basename(executable),
                                                           CATALOG_FILE, "base.bak"]),
                "the files beside the program")
    check_equal(read_bytes(copy_b.path("base.bak")), catalog_bytes([KEPT], "31.12.2003"),
                "base.bak after copy A's film")

    # Reopened, a copy sees what A stored and may store again.
    again = Program(desktop, executable, folder=copy_b.folder).start()
    again.wait_window(MAIN_TITLE)
    again.wait_film_list(film_rows([KEPT.name, BY_A]))
    desktop.type(BY_B)
    desktop.key("Return")
    again.wait_film_list(film_rows([KEPT.name, BY_A, BY_B]))
    check_equal(len(read_bytes(catalog)), 3 * 167, "the size of base.txt after the reopened copy")
    desktop.key("alt+F4")
    check_equal(again.wait_exit(), 0, "the reopened copy's exit status")


if __name__ == "__main__":
    run("two_copies", scenario)
