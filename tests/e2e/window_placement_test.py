"""The three windows as the window manager shows them, over a catalog of 1,200 films:
the main window centred on the screen, the export dialog and the About window centred
on the main window at their first showing once they are framed (a title bar makes a
framed window taller than it was when it was shown), each with its designed client
size, and coming back where the user left them."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support import (  # noqa: E402
    ABOUT_TITLE, CATALOG_FILE, DATE_LABEL, EXPORT_TITLE, MAIN_TITLE, SCREEN, Film, Program,
    catalog_bytes, check_equal, run, today_text, wait_for)

FILMS = [Film(f"Фильм номер {n}") for n in range(1, 1201)]


def centred(outer, inner_size):
    """Where a window of inner_size stands centred on the box outer, as the program puts
    it: half the difference of the sizes, an edge left of or above 0 moved to 0."""
    x, y, width, height = outer
    return (max(0, x + (width - inner_size[0]) // 2), max(0, y + (height - inner_size[1]) // 2))


def scenario(desktop, executable):
    program = Program(desktop, executable)
    with open(program.path(CATALOG_FILE), "wb") as f:
        f.write(catalog_bytes(FILMS, today_text()))
    program.start()
    program.wait_window(MAIN_TITLE)
    wait_for("the catalog to load",
             lambda: program.field_text(DATE_LABEL) in desktop.today_texts())

    main, main_client = desktop.active_frame()
    check_equal(main_client[0], 574, "the main window's client width")
    check_equal(main[:2], centred((0, 0) + SCREEN, main[2:]), "the main window's place")

    def open_secondary(menu_key, item_key, title, client):
        desktop.key(menu_key)
        desktop.key(item_key)
        program.wait_window(title)
        frame, size = desktop.active_frame()
        check_equal(size, client, f"the client size of {title!r}")
        return frame

    def close_and_reopen(title, close_keys, menu_key, item_key, client):
        desktop.key(*close_keys)
        program.wait_window_gone(title)
        program.wait_window(MAIN_TITLE)
        return open_secondary(menu_key, item_key, title, client)

    for title, menu_key, item_key, client, close_keys in (
            (EXPORT_TITLE, "alt+Cyrillic_ef", "Cyrillic_e", (253, 101), ("Tab", "Return")),
            (ABOUT_TITLE, "alt+Cyrillic_pe", "Cyrillic_o", (283, 167), ("alt+F4",))):
        frame = open_secondary(menu_key, item_key, title, client)
        check_equal(frame[:2], centred(main, frame[2:]), f"the first place of {title!r}")
        # Moved away, it comes back there, not centred again.
        window = desktop.run(["xdotool", "getactivewindow"]).strip()
        desktop.run(["xdotool", "windowmove", "--sync", window, "40", "30"])
        moved = wait_for(f"{title!r} to move", lambda: (lambda f: f[:2] != frame[:2] and f)(
            desktop.active_frame()[0]))
        again = close_and_reopen(title, close_keys, menu_key, item_key, client)
        check_equal(again[:2], moved[:2], f"the second place of {title!r}")
        desktop.key(*close_keys)
        program.wait_window_gone(title)
        program.wait_window(MAIN_TITLE)

    desktop.key("alt+F4")
    check_equal(program.wait_exit(), 0, "the program's exit status after Alt+F4")


if __name__ == "__main__":
    run("windows", scenario)
