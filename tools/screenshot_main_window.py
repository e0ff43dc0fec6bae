#!/usr/bin/python3
"""Takes the README's picture of the main window from the real program.

    /usr/bin/python3 tools/screenshot_main_window.py build/src/Brelvo1_0 [docs/main-window.png]

The program runs on a private X server with the same desktop the end-to-end tests use
(tests/e2e/e2e_support.py), over a small catalog of Russian films; the second film is
selected, so that every entry field shows something. The picture is the window with its
frame. Debian's own Python is needed, for pyatspi.
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from e2e_support import (  # noqa: E402
    CATALOG_FILE, MAIN_TITLE, NAME_LABEL, Desktop, Film, Program, catalog_bytes, film_rows,
    wait_for)

FILMS = [
    (Film("Белое солнце пустыни", kol="1", rol="Анатолий Кузнецов",
          note="Реставрированное издание "), "14.02.2024"),
    (Film("Ирония судьбы", kol="2", rol="Андрей Мягков",
          note="Две серии, подарочная коробка ", out="Серёже",
          date_given="01.05.24"), "21.12.2024"),
    (Film("Кавказская пленница", kol="1", rol="Юрий Никулин"), "03.03.2024"),
    (Film("Служебный роман", kol="2", rol="Андрей Мягков"), "08.03.2024"),
    (Film("Бриллиантовая рука", kol="1", rol="Юрий Никулин"), "09.05.2024"),
    (Film("Афоня", kol="1", rol="Леонид Куравлёв"), "12.06.2024"),
]


def window_frame(desktop):
    """The active window's box on the screen, with the frame the window manager drew."""
    window = desktop.run(["xdotool", "getactivewindow"]).strip()
    info = desktop.run(["xwininfo", "-id", window])
    values = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    width, height = int(values["Width"]), int(values["Height"])
    extents = desktop.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"])
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    return x - left, y - top, width + left + right, height + top + bottom


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    executable = os.path.abspath(sys.argv[1])
    output = os.path.abspath(sys.argv[2] if len(sys.argv) == 3
                             else os.path.join(HERE, "..", "docs", "main-window.png"))

    with Desktop("screenshot") as desktop:
        program = Program(desktop, executable)
        with open(program.path(CATALOG_FILE), "wb") as f:
            f.write(catalog_bytes(FILMS, None))
        program.start()
        program.wait_window(MAIN_TITLE)
        program.wait_film_list(film_rows([film.name for film, _ in FILMS]))
        desktop.click(program.film_cell(2))
        wait_for("the second film in the entry fields",
                 lambda: program.field_text(NAME_LABEL) == FILMS[1][0].name)
        # The pointer off the window, so that nothing shows a hover highlight.
        desktop.run(["xdotool", "mousemove", "--sync", "0", "0"])
        box = window_frame(desktop)
        # The fields are filled (checked above); give the repaint that follows the
        # pointer's leaving a moment before the picture is taken.
        time.sleep(0.5)
        desktop.screenshot(output, crop=box)
        desktop.key("alt+F4")
        program.wait_exit()
    print(f"wrote {output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
