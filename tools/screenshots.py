#!/usr/bin/python3
"""Takes the README's pictures of the program's windows from the real program.

    /usr/bin/python3 tools/screenshots.py build/src/Brelvo1_0 [docs-folder]

The program runs on a private X server with the same desktop the end-to-end tests use
(tests/e2e/e2e_support.py), over a catalog of 1,200 Russian films, so that the film list
shows four-digit numbers. Film 1193 is selected, so that every entry field shows
something; the menu "Файл" is shown open; then the export dialog and the About window are opened from the menu, the
search dialog with Ctrl+F, the window of every match of its text ("Найти все"), and the
lent-disks window from the menu "Правка" (a film in nine is lent out). A spreadsheet's
table is opened in the import window (and the import cancelled); then the context menu of
the name field in Qt's Russian words, and the help window opened with F1. Last, a film is
deleted, and the menu "Правка" is shown open, offering to undo the delete. Each picture
is the window with the frame the window manager drew. Debian's own Python is needed, for
pyatspi.
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from e2e_support import (  # noqa: E402
    ABOUT_TITLE, CATALOG_FILE, DATE_LABEL, EXPORT_TITLE, FIND_TITLE, IMPORT_TITLE, LENT_TITLE,
    MAIN_TITLE, NAME_LABEL, Desktop, Film, Program, catalog_bytes, extents, wait_for)

HELP_TITLE = "Справка"

FRIENDS = ["Серёже", "Маше", "Ане", "Косте", "Лене", "Диме"]
TITLES = [
    ("Белое солнце пустыни", "Анатолий Кузнецов"), ("Ирония судьбы", "Андрей Мягков"),
    ("Кавказская пленница", "Юрий Никулин"), ("Служебный роман", "Андрей Мягков"),
    ("Бриллиантовая рука", "Юрий Никулин"), ("Афоня", "Леонид Куравлёв"),
    ("Москва слезам не верит", "Вера Алентова"), ("Джентльмены удачи", "Евгений Леонов"),
    ("Операция «Ы»", "Александр Демьяненко"), ("Любовь и голуби", "Александр Михайлов"),
    ("Мимино", "Вахтанг Кикабидзе"), ("Гараж", "Лия Ахеджакова"),
    ("Осенний марафон", "Олег Басилашвили"), ("Покровские ворота", "Олег Меньшиков"),
    ("Формула любви", "Семён Фарада"), ("Кин-дза-дза!", "Станислав Любшин"),
]
FILMS = []
for n in range(1200):
    title, actor = TITLES[n % len(TITLES)]
    disk = n // len(TITLES) + 1
    lent = n % 9 == 4
    FILMS.append(Film(f"{title}, диск {disk}" if disk > 1 else title, kol=str(1 + n % 2),
                      rol=actor, note="Реставрированное издание " if n % 3 == 0 else "",
                      out=FRIENDS[n // 9 % len(FRIENDS)] if lent else "",
                      date_given=f"{n % 28 + 1:02}.{n % 12 + 1:02}.26" if lent else "  .  .  "))
# A sheet as a spreadsheet saves it, with the names a Russian user gives its columns; two
# rows need fitting (a name too long, an arrow Windows-1251 lacks), one has no name.
SHEET = "Название;Дисков;В ролях;Примечания;Кому отдал;Когда отдал\r\n" + "".join(
    f"{title};{1 + n % 2};{actor}, и другие;{note};{friend};{date}\r\n"
    for n, (title, actor, note, friend, date) in enumerate([
        ("Солярис", "Донатас Банионис", "по роману Лема", "Серёже", "05.01.2026"),
        ("Зеркало", "Маргарита Терехова", "", "", ""),
        ("Унесённые ветром (режиссёрская версия, два диска)", "Вивьен Ли", "", "", ""),
        ("Сталкер", "Александр Кайдановский", "Зона → Комната", "Маше", "12.03.2026"),
        ("Андрей Рублёв", "Анатолий Солоницын", "", "", ""),
        ("", "Неизвестный актёр", "без названия", "", ""),
        ("Иваново детство", "Николай Бурляев", "", "Косте", "01.02.2026"),
        ("Ностальгия", "Олег Янковский", "", "", ""),
        ("Жертвоприношение", "Эрланд Юзефсон", "", "", ""),
        ("Летят журавли", "Татьяна Самойлова", "", "Лене", "20.11.2025"),
        ("Баллада о солдате", "Владимир Ивашов", "", "", ""),
        ("Девять дней одного года", "Алексей Баталов", "", "", ""),
    ]))
SELECTED = 1193
FILMS[SELECTED - 1] = Film("Ирония судьбы, подарочное", kol="2", rol="Андрей Мягков",
                           note="Две серии, подарочная коробка ", out="Серёже",
                           date_given="01.05.24")


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    executable = os.path.abspath(sys.argv[1])
    docs = os.path.abspath(sys.argv[2] if len(sys.argv) == 3 else os.path.join(HERE, "..", "docs"))

    with Desktop("screenshots") as desktop:
        program = Program(desktop, executable)
        with open(program.path(CATALOG_FILE), "wb") as f:
            f.write(catalog_bytes(FILMS, "21.12.2026"))
        program.start()
        program.wait_window(MAIN_TITLE)
        wait_for("the catalog to load",
                 lambda: program.field_text(DATE_LABEL) in desktop.today_texts())
        # To the end of the list with the keyboard, then up to the film to show.
        desktop.click(program.film_cell(1))
        desktop.key("ctrl+End", *["Up"] * (len(FILMS) + 1 - SELECTED))
        wait_for(f"film {SELECTED} in the entry fields",
                 lambda: program.field_text(NAME_LABEL) == FILMS[SELECTED - 1].name)
        # The pointer off the window, so that nothing shows a hover highlight.
        desktop.run(["xdotool", "mousemove", "--sync", "0", "0"])

        def shoot(name):
            frame, _ = desktop.active_frame()
            # Give the repaint that follows the pointer's leaving a moment.
            time.sleep(0.5)
            path = os.path.join(docs, name)
            desktop.screenshot(path, crop=frame)
            print(f"wrote {path}")

        shoot("main-window.png")
        # The menu "Файл", with the table's two ways in and out.
        desktop.key("alt+Cyrillic_ef")
        program.wait_menu_item("Импорт из таблицы...")
        shoot("file-menu.png")
        desktop.key("Escape", "Escape")
        program.wait_window(MAIN_TITLE)
        for menu_key, item_key, title, name in (
                ("alt+Cyrillic_ef", "Cyrillic_e", EXPORT_TITLE, "export-dialog.png"),
                ("alt+Cyrillic_pe", "Cyrillic_o", ABOUT_TITLE, "about-window.png")):
            desktop.key(menu_key)
            desktop.key(item_key)
            program.wait_window(title)
            shoot(name)
            desktop.key("alt+F4" if title == ABOUT_TITLE else "Escape")
            if title == EXPORT_TITLE:  # Escape does nothing there: Cancel closes it
                desktop.key("Tab", "Return")
            program.wait_window_gone(title)
            program.wait_window(MAIN_TITLE)
        # The search dialog with a word of an actor typed, then the lent disks.
        desktop.key("ctrl+f")
        program.wait_window(FIND_TITLE)
        desktop.type("мягков")
        shoot("find-dialog.png")
        desktop.key("alt+Cyrillic_ve")  # "Найти все"
        program.wait_window_gone(FIND_TITLE)
        found = wait_for("the window of every match",
                         lambda: next((w.name for w in program.windows()
                                       if w.name.startswith("Найдено: ")), None))
        program.wait_window(found)
        shoot("found-window.png")
        desktop.key("Escape")
        program.wait_window_gone(found)
        program.wait_window(MAIN_TITLE)
        desktop.key("alt+Cyrillic_er")
        desktop.key("Cyrillic_i")
        program.wait_window(LENT_TITLE)
        shoot("lent-disks.png")
        desktop.key("Escape")
        program.wait_window_gone(LENT_TITLE)
        program.wait_window(MAIN_TITLE)
        # A sheet in the import window, through the open dialog; Escape changes nothing.
        with open(program.path("films.csv"), "wb") as f:
            f.write(SHEET.encode("utf-8"))
        desktop.key("alt+Cyrillic_ef")
        program.wait_menu_item("Импорт из таблицы...")
        desktop.key("Cyrillic_i")
        program.wait_window(IMPORT_TITLE)
        desktop.type("films.csv")
        desktop.key("Return")
        program.wait_import_window()
        desktop.run(["xdotool", "mousemove", "--sync", "0", "0"])
        shoot("import-window.png")
        desktop.key("Escape")
        program.wait_window_gone(IMPORT_TITLE)
        program.wait_window(MAIN_TITLE)
        # The name field's context menu, opened with the mouse, in Qt's Russian words. The
        # accessibility bus does not show a context menu: it is waited for as a window of
        # the program's that appears on the screen.
        def program_windows():
            return set(desktop.run(["xdotool", "search", "--onlyvisible", "--class",
                                    "Brelvo1_0"], check=False).split())
        before = program_windows()
        x, y, width, height = extents(program.field(NAME_LABEL))
        desktop.run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2)])
        desktop.run(["xdotool", "click", "3"])
        wait_for("the name field's context menu", lambda: program_windows() - before)
        shoot("context-menu.png")
        desktop.key("Escape")
        desktop.run(["xdotool", "mousemove", "--sync", "0", "0"])
        # The help window, beside the main window.
        desktop.key("F1")
        program.wait_window(HELP_TITLE)
        shoot("help-window.png")
        desktop.key("Escape")
        program.wait_window_gone(HELP_TITLE)
        program.wait_window(MAIN_TITLE)
        # A film deleted, and the menu that offers it back.
        desktop.click(program.button("Удалить"))
        desktop.run(["xdotool", "mousemove", "--sync", "0", "0"])
        desktop.key("alt+Cyrillic_er")
        program.wait_menu_item("Отменить удаление «Ирония судьбы, подарочное»")
        shoot("edit-menu.png")
        desktop.key("Escape", "Escape")
        desktop.key("alt+F4")
        program.wait_exit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
