"""The first start in a folder without a catalog, and the start after it.

The program says that there is no catalog, creates an empty one once the message is
dismissed, and shows an empty film list; an empty name is refused with its message. The
next start finds the empty catalog and says nothing."""

import os

from e2e_support import (
    APP_TITLE, CATALOG_FILE, DATE_LABEL, EMPTY_NAME_MESSAGE, FILM_LIST_HEADER, MAIN_TITLE,
    NAME_LABEL, NO_CATALOG_MESSAGE, Program, atspi, check, check_equal, find_all, labels_of,
    read_bytes, run, wait_for)


def scenario(desktop, executable):
    program = Program(desktop, executable).start()
    catalog = program.path(CATALOG_FILE)

    message = program.wait_message(NO_CATALOG_MESSAGE)
    check_equal(labels_of(message), [NO_CATALOG_MESSAGE], "the texts of the message window")
    check(not find_all(message, role=atspi().ROLE_IMAGE), "the message window shows an icon")
    # The catalog is created only once the user has read the message.
    check(not os.path.exists(catalog), "base.txt was created before the message was closed")

    desktop.key("Return")
    program.wait_window_gone(APP_TITLE)
    wait_for("an empty base.txt beside the program",
             lambda: os.path.isfile(catalog) and os.path.getsize(catalog) == 0)

    program.wait_window(MAIN_TITLE)
    check_equal(program.film_list_header(), FILM_LIST_HEADER, "the film list's header")
    program.wait_film_list([])
    check(program.field_text(DATE_LABEL) in desktop.today_texts(),
          f"the date field shows {program.field_text(DATE_LABEL)!r}, not today's date")
    check(program.has_focus(NAME_LABEL), "the name field does not have the keyboard focus")

    # Enter in the empty name field asks for a name and adds nothing.
    desktop.key("Return")
    program.dismiss_message(EMPTY_NAME_MESSAGE)
    program.wait_window(MAIN_TITLE)
    program.wait_film_list([])
    check_equal(read_bytes(catalog), b"", "base.txt after the refused addition")

    desktop.key("alt+F4")
    check_equal(program.wait_exit(), 0, "the program's exit status after Alt+F4")

    # The second start finds the empty catalog: no message, the same empty list.
    program.start()
    window = program.wait_window(MAIN_TITLE)
    # Loading fills the date field before it would show a message, so once the date is
    # there a message window would be open already.
    wait_for("the date field to show today's date",
             lambda: program.field_text(DATE_LABEL) in desktop.today_texts())
    check_equal(program.message_windows(), [], "message windows at the second start")
    check(window.getState().contains(atspi().STATE_ACTIVE), "the main window is not active")
    program.wait_film_list([])
    check_equal(read_bytes(catalog), b"", "base.txt after the second start")

    desktop.key("alt+F4")
    check_equal(program.wait_exit(), 0, "the program's exit status after Alt+F4")


if __name__ == "__main__":
    run("first_start", scenario)
