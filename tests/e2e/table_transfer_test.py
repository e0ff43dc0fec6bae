"""The catalog out to a spreadsheet table and a table back in, through the File menu.

The export goes through the save dialog, which opens in the program's folder with the
table's own name, so Enter alone writes it; the file must hold exactly the rows of the
catalog. A table written by another program is then imported through the open dialog by
typing its name, and the import window that follows by Enter; the summary says what was
added, and base.txt holds the new record.

Where LibreOffice is installed (Debian's libreoffice-calc-nogui; CI does not install it),
the exported table is also opened in Calc, headless, as a user opening it would (";" as
the separator, UTF-8), and saved again as tab-separated text: every field must stand in
its own column with its text intact, and the value that looks like a formula must stay
text."""

import csv
import io
import os
import shutil
import subprocess
import tempfile

from e2e_support import (
    CATALOG_FILE, MAIN_TITLE, Film, Program, catalog_bytes, check_equal, read_bytes, run)

TABLE_FILE = "База фильмов.csv"
CHANGED = "01.01.2025"
FILMS = [Film("Том и Джерри; <серия> & \"ещё\"", kol="2", rol="=Актёр",
              date_given="12.03.05"),
         Film("Сталкер", out="Петя", date_given="  .  .05")]


def check_in_calc(table, cells):
    """Opens the table in LibreOffice Calc and compares what lands in each cell."""
    soffice = shutil.which("soffice")
    if not soffice:
        print("LibreOffice is not installed: the table was not opened in Calc")
        return
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([soffice, "--headless", "--norestore",
                        "-env:UserInstallation=file://" + os.path.join(folder, "profile"),
                        "--infilter=CSV:59,34,76,1",
                        "--convert-to", "csv:Text - txt - csv (StarCalc):9,34,76,1",
                        "--outdir", os.path.join(folder, "out"), table],
                       check=True, timeout=120, capture_output=True)
        with open(os.path.join(folder, "out", os.path.basename(table)), "rb") as f:
            text = f.read().decode("utf-8")
    check_equal(list(csv.reader(io.StringIO(text), delimiter="\t")), cells,
                "the table's cells as LibreOffice Calc reads them")


def scenario(desktop, executable):
    program = Program(desktop, executable)
    with open(program.path(CATALOG_FILE), "wb") as f:
        f.write(catalog_bytes(FILMS, CHANGED))
    program.start()
    program.wait_window(MAIN_TITLE)

    # --- Out: the Russian locale's decimal mark is ",", so the fields are separated by ";".
    desktop.key("alt+Cyrillic_ef")
    program.wait_menu_item("Экспорт в таблицу...")
    desktop.key("Cyrillic_te")
    program.wait_window("Экспорт в таблицу")
    desktop.key("Return")
    program.wait_window_gone("Экспорт в таблицу")
    header = "№;Название фильма;Количество дисков;В главной роли;Последнее изменение;" \
             "Примечание;Отдал (кому);Дата\r\n"
    rows = ('1;"Том и Джерри; <серия> & ""ещё""";2;\'=Актёр;01.01.2025;;;12.03.05\r\n'
            "2;Сталкер;1;;01.01.2025;;Петя;.  .05\r\n")
    expected = b"\xef\xbb\xbf" + (header + rows).encode("utf-8")
    program.wait_file(TABLE_FILE, lambda date: expected, "the exported table")
    check_in_calc(program.path(TABLE_FILE), [
        header.rstrip("\r\n").split(";"),
        ["1", 'Том и Джерри; <серия> & "ещё"', "2", "'=Актёр", "01.01.2025", "", "",
         "12.03.05"],
        ["2", "Сталкер", "1", "", "01.01.2025", "", "Петя", ".  .05"],
    ])

    # --- In: a table from another program, in Windows-1251 with commas and English names.
    with open(program.path("other.csv"), "wb") as f:
        f.write("Title,Cast,Notes\r\nСолярис,\"Донатас Банионис, Наталья Бондарчук\",\r\n"
                .encode("cp1251"))
    program.import_table("other.csv", "Будет добавлено фильмов: 1 из 1.")
    program.dismiss_message("Добавлено фильмов: 1.")
    added = Film("Солярис", rol="Донатас Банионис")
    program.wait_file(CATALOG_FILE,
                      lambda date: catalog_bytes(FILMS, CHANGED) + added.line(3, date),
                      "base.txt after the import")

    desktop.key("alt+F4")
    program.wait_exit()


if __name__ == "__main__":
    run("table_transfer", scenario)
