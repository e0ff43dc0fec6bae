"""Moving in with a spreadsheet: a table saved by LibreOffice Calc, headed with the names a
Russian user gives its columns, comes in whole through the import window, its values
fitted to the catalog's fields, and a report table beside it says what was changed. Then
the round trip: a film's disks returned ("Возврат" in the lent-disks window), the catalog
exported as a table, and the table imported into an empty catalog in another folder gives
back base.txt byte for byte."""

import csv
import io
import os
import shutil

from e2e_support import (
    CATALOG_FILE, LENT_TITLE, MAIN_TITLE, Film, Program, check, check_equal, labels_of,
    read_bytes, run, wait_for)

TABLE = "calc.csv"
REPORT = "calc - отчёт импорта.csv"
EXPORTED = "База фильмов.csv"

# As Calc saves a sheet as CSV: UTF-8 without a mark, commas, LF, quotes only where a cell
# needs them, dates as the cells show them.
CALC_TABLE = (
    "Название,Дисков,В ролях,Примечания,Кому отдал,Когда отдал\n"
    'Солярис,2,"Донатас Банионис, Наталья Бондарчук",по роману Лема,Петя,05.01.2024\n'
    "Зеркало,1,Маргарита Терехова,,,\n"
    '"Унесённые ветром (режиссёрская версия, два диска)",2,Вивьен Ли,,,\n'
    "Сталкер,1,Александр Кайдановский,Зона → Комната,Маша,12.03.05\n"
    "Кин-дза-дза!,1,Станислав Любшин,Температура −40,,\n"
    "Брат,1,Сергей Бодров,,Коле,5.1.2024\n"
    'Ирония судьбы,2,"Андрей Мягков; Барбара Брыльска",,,\n'
    "Служебный роман,1,Алиса Фрейндлих::Калугина,,,\n"
    'Гараж,1,Лия Ахеджакова,"Первая строка\nвторая строка",,\n')


def shortened(text, width):
    """A value cut to its field's width, ending in "…", spaces before it dropped."""
    return text[:width - 1].rstrip(" ") + "…"


# Every film as it must come in: the first actor of a list, a note's lines joined and a
# space after it, a four-digit year made two, what Windows-1251 lacks replaced.
FILMS = [
    Film("Солярис", kol="2", rol="Донатас Банионис", note="по роману Лема ", out="Петя",
         date_given="05.01.24"),
    Film("Зеркало", rol="Маргарита Терехова"),
    Film(shortened("Унесённые ветром (режиссёрская версия, два диска)", 35), kol="2",
         rol="Вивьен Ли"),
    Film("Сталкер", rol="Александр Кайдановский", note="Зона -> Комната ", out="Маша",
         date_given="12.03.05"),
    Film("Кин-дза-дза!", rol="Станислав Любшин", note="Температура -40 "),
    Film("Брат", rol="Сергей Бодров", out="Коле", date_given="05.01.24"),
    Film("Ирония судьбы", kol="2", rol="Андрей Мягков"),
    Film("Служебный роман", rol="Алиса Фрейндлих"),
    Film("Гараж", rol="Лия Ахеджакова", note="Первая строка вторая строка "),
]


def catalog_of(films, date):
    return b"".join(film.line(num, date) for num, film in enumerate(films, start=1))


def calc_table_comes_in_whole(desktop, executable):
    program = Program(desktop, executable)
    with open(program.path(CATALOG_FILE), "wb") as f:
        f.write(b"")
    with open(program.path(TABLE), "wb") as f:
        f.write(CALC_TABLE.encode("utf-8"))
    program.start()
    window = program.import_table(TABLE, "Будет добавлено фильмов: 9 из 9.")
    check_equal([label for label in labels_of(window) if label.startswith("Будет")],
                ["Будет добавлено фильмов: 9 из 9.\nИз них будет подогнано: 3 (укорочено: 1; "
                 "заменены символы: 2)."], "the import window's counts")
    program.dismiss_message(f"Добавлено фильмов: 9. Из них подогнано: 3.\nЧто сделано с этими "
                            f"строками, записано в таблицу «{REPORT}» рядом с импортированной "
                            f"таблицей.")
    program.wait_file(CATALOG_FILE, lambda date: catalog_of(FILMS, date),
                      "base.txt after the import")

    # The report: each changed row by its line, what was done, and its cells as Calc wrote
    # them, under Calc's own header, in a table a double-click opens right.
    report = read_bytes(program.path(REPORT))
    check(report.startswith(b"\xef\xbb\xbf"), "the report has no byte-order mark")
    rows = list(csv.reader(io.StringIO(report[3:].decode("utf-8")), delimiter=";"))
    check_equal(rows, [
        ["Строка", "Что сделано", "Название", "Дисков", "В ролях", "Примечания", "Кому отдал",
         "Когда отдал"],
        ["4", "укорочено: Название фильма", "Унесённые ветром (режиссёрская версия, два диска)",
         "2", "Вивьен Ли", "", "", ""],
        ["5", "заменены символы: Примечание", "Сталкер", "1", "Александр Кайдановский",
         "Зона → Комната", "Маша", "12.03.05"],
        ["6", "заменены символы: Примечание", "Кин-дза-дза!", "1", "Станислав Любшин",
         "Температура −40", "", ""],
    ], "the report table")
    return program


def round_trip_after_a_return(desktop, executable, program):
    # The lent disks sorted by whom they went to: Коле's film first; Alt+В returns it.
    desktop.key("alt+Cyrillic_er")
    program.wait_menu_item("Отданные диски...")
    desktop.key("Cyrillic_i")
    program.wait_window(LENT_TITLE)
    desktop.key("alt+Cyrillic_ve")
    returned = list(FILMS)
    returned[5] = Film("Брат", rol="Сергей Бодров")
    program.wait_file(CATALOG_FILE, lambda date: catalog_of(returned, date),
                      "base.txt after the return")
    desktop.key("Escape")
    program.wait_window_gone(LENT_TITLE)

    program.wait_window(MAIN_TITLE)
    desktop.key("alt+Cyrillic_ef")
    program.wait_menu_item("Экспорт в таблицу...")
    desktop.key("Cyrillic_te")
    program.wait_window("Экспорт в таблицу")
    desktop.key("Return")
    program.wait_window_gone("Экспорт в таблицу")
    # Written through a temporary file: once it is there, it is whole.
    wait_for("the exported table", lambda: os.path.isfile(program.path(EXPORTED)))
    catalog = read_bytes(program.path(CATALOG_FILE))
    program.wait_window(MAIN_TITLE)
    desktop.key("alt+F4")
    program.wait_exit()

    # Into an empty catalog in a folder of its own: every film as it was, nothing fitted.
    fresh = Program(desktop, executable)
    with open(fresh.path(CATALOG_FILE), "wb") as f:
        f.write(b"")
    shutil.copy(program.path(EXPORTED), fresh.path("export.csv"))
    fresh.start()
    fresh.import_table("export.csv", "Будет добавлено фильмов: 9 из 9.")
    fresh.dismiss_message("Добавлено фильмов: 9.")
    fresh.wait_file(CATALOG_FILE, lambda date: catalog, "base.txt imported from the export")
    desktop.key("alt+F4")
    fresh.wait_exit()


def scenario(desktop, executable):
    program = calc_table_comes_in_whole(desktop, executable)
    round_trip_after_a_return(desktop, executable, program)


if __name__ == "__main__":
    run("import_window", scenario)
