// The two table commands of the File menu, driven through the menu and the file dialogs as
// a user drives them, and the files and messages they leave. Runs under two locales: the
// list separator and the date given follow the user's regional settings.

#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>

#include "controls/actorcombo.h"
#include "core/tableexport.h"
#include "core/tableformat.h"
#include "forms/Import.h"
#include "forms/catalogmessages.h"
#include "forms/recordlistmodel.h"
#include "forms/tabletransfer.h"
#include "gui_input.h"
#include "mainwindow_harness.h"
#include "samples.h"

using testsupport::MainWindowHarness;
using testsupport::pressKey;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The offscreen platform gives the activation back to no window once a modal one over it
// has closed: the test does what the window manager does.
void activate(QWidget* window) {
    // The window is activated only when it is not active already, so the helper can stand before
    // any key press. A failed QVERIFY here returns from this helper alone: the test is marked as
    // failed, but its caller runs on.
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // The key events sent next go to the focus widget, which may be set a little after the window
    // becomes active, so this waits until there is one.
    QTRY_VERIFY(QApplication::focusWidget());
}

// Opens the File menu with Alt+Ф and picks the item by its underlined letter.
void chooseFileMenuItem(TfmCatalog& w, QChar letter) {
    activate(&w);
    // The key is built from the code point of the Cyrillic letter, since Qt::Key has no name for
    // it, and the text it types is passed separately.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(u'Ф'),
                        QStringLiteral("ф"), Qt::AltModifier);
    // The letter below is sent to the menu itself, so the menu must be open first. QTRY_VERIFY
    // keeps the event loop running until it is.
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) == w.FileMenu);
    // Qt numbers letter keys by their capitals, while the text keeps the case given: u'т' goes out
    // as the key "Т" with the text "т".
    QTest::sendKeyEvent(QTest::Click, w.FileMenu, Qt::Key(letter.toUpper().unicode()),
                        QString(letter), Qt::NoModifier);
}

// "Добавить" with Enter, as the import window offers it.
void pressAdd(TfmImport& window) {
    // Enter on a window whose button is disabled would add nothing, and the test would fail later
    // at a less telling place.
    QVERIFY(window.btAdd->isEnabled());
    guitest::key(&window, Qt::Key_Return);
}

// Runs a command that opens a file dialog and answers the dialog with answer (which may
// accept or reject it); answers the dialog's own question about replacing a file with
// replace, and the import window that a table chosen opens with import. False when no file
// dialog opened.
bool withFileDialog(const std::function<void()>& command,
                    const std::function<void(QFileDialog&)>& answer,
                    std::optional<bool> replace = std::nullopt,
                    const std::function<void(TfmImport&)>& import = pressAdd) {
    bool opened = false;
    // The handler may be entered again while it is still at work: pressing OK on an existing file
    // opens the replace question from inside answer(). It holds references to the arguments and to
    // opened, and stays in place until the function returns, so it also covers windows that come
    // up during settle().
    guitest::OnModal onModal([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            opened = true;
            answer(*dialog);
            // The dialog can still be open after answer(): "No" to the replace question returns to
            // it, and a check that fails inside answer() leaves early. Rejecting it lets the
            // command finish without a file.
            if (dialog->isVisible())
                dialog->reject();
        } else if (auto* window = qobject_cast<TfmImport*>(modal)) {
            import(*window);
            // As with the file dialog, an answer that left the import window open ends in a
            // cancel, so the command can return.
            if (window->isVisible())
                window->reject();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal);
                   box && qobject_cast<QFileDialog*>(box->parentWidget())) {
            // A box whose parent is the file dialog is its replace question. A test that passed no
            // answer for it did not expect the file to exist, so the question itself is a failure.
            // Other message boxes are left alone here.
            QVERIFY(replace.has_value());
            box->button(*replace ? QMessageBox::Yes : QMessageBox::No)->click();
        }
    });
    command();
    // Without a dialog the result is false at once, and settle() is not called.
    return opened && guitest::settle();
}

// Enter in the file name field, as the user confirms the file chosen.
void pressOk(QFileDialog& dialog) {
    // "fileNameEdit" is the object name inside Qt's own file dialog. A native system dialog has no
    // such child, and the check below would fail.
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QTest::keyClick(name, Qt::Key_Return);
}

// The path typed into the file name field (where the user may type a whole path), then OK.
void chooseFile(QFileDialog& dialog, const QString& path) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // The field may hold a proposed name. Selecting it makes insert() replace it instead of adding
    // the path to it.
    name->selectAll();
    name->insert(path);
    pressOk(dialog);
}

// The default is the name the export proposes, which the first export test checks against the file
// the dialog has selected.
QString tablePathIn(const MainWindowHarness& h, const char* name = tableformat::kTableFileName) {
    return QString::fromStdString(h.dir.file(name));
}

// What the user's settings make the separator: ";" where the decimal mark is ",".
char expectedSeparator() {
    // Worked out here from QLocale and not asked of the program, so that a wrong choice there
    // shows up as a difference.
    return QLocale::system().decimalPoint() == QStringLiteral(",") ? ';' : ',';
}

// The stored form of "no date given": two blanks each for day, month and year around the user's
// separator, eight characters in all. With "." it is "  .  .  ". One arg() call fills both %1
// marks.
std::string emptyDateGiven() {
    return regional::toCp1251(QStringLiteral("  %1  %1  ").arg(regional::dateSeparator()));
}

// The fields come in the order of the table's columns: number, film, disks, leading actor, last
// change, note, lent to, date given. Tests that need only the first few leave out the rest.
std::string lineOf(const QStringList& fields) {
    return testsupport::catalogLineOf(fields);
}

} // namespace

// The tests that go through the menu each build their own harness, with a catalog file and window
// of their own, so none depends on what another left behind. The last two work below the window,
// on the conversion of dates and on the list model.
class TableTransferTest : public QObject {
    Q_OBJECT
private slots:
    void fileMenuHoldsBothItemsBetweenExportAndExit();
    void exportWritesTheWholeCatalogWhereTheSaveDialogSays();
    void exportAsksBeforeReplacingAFile();
    void aFailedExportSaysWhyAndLeavesTheOldFile();
    void importAddsTheRowsAndSaysWhatHappened();
    void importRefusesATableWithoutFilmNames();
    void importKeepsAnotherProgramsChange();
    void cancelledDialogsChangeNothing();
    void dateGivenFromATable_data();
    void dateGivenFromATable();
    void daysAreCountedUnderEverySeparator();
};

// The underlined letters matter beyond the looks: chooseFileMenuItem() picks the export by "т" and
// the import by "и", so a change of either text breaks the tests below as well.
void TableTransferTest::fileMenuHoldsBothItemsBetweenExportAndExit() {
    MainWindowHarness h;
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QStringList texts;
    for (QAction* a : w.FileMenu->actions())
        texts << a->text();
    QCOMPARE(texts, QStringList({QStringLiteral("&Экспорт базы"), QStringLiteral("Экспорт в &таблицу..."),
                                 QStringLiteral("&Импорт из таблицы..."), QStringLiteral("В&ыход")}));
    for (QAction* a : {w.TableExportItem, w.TableImportItem}) {
        QVERIFY(a->shortcut().isEmpty());
        // value(0) yields an invalid size when the icon has no picture, so a missing icon fails
        // the comparison instead of reading past the list.
        QCOMPARE(a->icon().availableSizes().value(0), QSize(40, 40));
    }
}

void TableTransferTest::exportWritesTheWholeCatalogWhereTheSaveDialogSays() {
    // The records hold what a table can get wrong: a possible separator, a leading "=", quotes, a
    // trailing blank, empty fields and a date given that is blank but for its separators.
    MainWindowHarness h(lineOf({"1", "Tom & Jerry; <2>", "2", "=Актёр", "01.02.2020", "a \"b\" ", "Петя",
                                "12.03.05"}) +
                        lineOf({"2", "Сталкер", "1", "", "01.02.2020", "", "", "  .  .  "}));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const std::string before = h.baseText();
    QVERIFY(withFileDialog([&] { chooseFileMenuItem(w, u'т'); },
                           [&](QFileDialog& dialog) {
                               QCOMPARE(dialog.windowTitle(), QStringLiteral("Экспорт в таблицу"));
                               QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
                               QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("Таблица CSV (*.csv)")});
                               // The proposed file already lies in the harness's folder, so
                               // confirming it unchanged writes there and nowhere else.
                               QCOMPARE(dialog.selectedFiles(), QStringList{tablePathIn(h)});
                               pressOk(dialog);
                           }));
    const char s = expectedSeparator();
    const std::string sep(1, s);
    // The text is UTF-8 with a byte order mark and CRLF line ends. The film's name is quoted only
    // where ";" is the separator. "=Актёр" gets an apostrophe in front, the note loses its
    // trailing blank and has its quotes doubled, and the blank date "  .  .  " becomes an empty
    // cell.
    const std::string expected =
        "\xEF\xBB\xBF№" + sep + "Название фильма" + sep + "Количество дисков" + sep + "В главной роли" + sep +
        "Последнее изменение" + sep + "Примечание" + sep + "Отдал (кому)" + sep + "Дата\r\n" +
        "1" + sep + (s == ';' ? "\"Tom & Jerry; <2>\"" : "Tom & Jerry; <2>") + sep + "2" + sep + "'=Актёр" + sep +
        "01.02.2020" + sep + "\"a \"\"b\"\"\"" + sep + "Петя" + sep + "12.03.05\r\n" +
        "2" + sep + "Сталкер" + sep + "1" + sep + sep + "01.02.2020" + sep + sep + sep + "\r\n";
    QCOMPARE(QByteArray::fromStdString(readFile(tablePathIn(h).toStdString())), QByteArray::fromStdString(expected));
    QCOMPARE(h.baseText(), before);
    QCOMPARE(h.messages.texts, QStringList());
}

void TableTransferTest::exportAsksBeforeReplacingAFile() {
    MainWindowHarness h(lineOf({"1", "Фильм"}));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const std::string path = tablePathIn(h).toStdString();
    writeFile(path, "older table");
    // The older table has the proposed name, so pressOk alone brings up the question. "No" has to
    // be tried first, as "Yes" replaces the text this check relies on.
    QVERIFY(withFileDialog([&] { chooseFileMenuItem(w, u'т'); }, pressOk, false));
    QCOMPARE(readFile(path), std::string("older table"));
    QVERIFY(withFileDialog([&] { chooseFileMenuItem(w, u'т'); }, pressOk, true));
    QCOMPARE(readFile(path), tableexport::tableText(w.catalog.records, expectedSeparator()));
}

void TableTransferTest::aFailedExportSaysWhyAndLeavesTheOldFile() {
    MainWindowHarness h(lineOf({"1", "Фильм"}));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const std::string path = tablePathIn(h).toStdString();
    writeFile(path, "older table");
    // Done after writeFile(), which has to create the file while it can still be written.
    testsupport::makeReadOnly(path);
    QVERIFY(withFileDialog([&] { chooseFileMenuItem(w, u'т'); },
                           pressOk, true));
    // The message may come after the file dialog has closed, so the comparison is repeated until
    // it fits or time runs out.
    QTRY_COMPARE(h.messages.texts, QStringList{QStringLiteral("File access denied.")});
    QCOMPARE(h.messages.critical, QList<bool>{true});
    QCOMPARE(readFile(path), std::string("older table"));
    // The listing also shows that the failed export left no half-written or temporary file beside
    // the table.
    QCOMPARE(testsupport::listFolder(h.dir.path()), std::string("base.txt База фильмов.csv"));

    // Nor does it ever go onto the catalog file, even when the user picks it.
    h.messages.texts.clear();
    const std::string before = h.baseText();
    // The catalog exists, so the dialog asks about replacing it and gets "Yes". The refusal
    // expected below therefore comes from the program after the user has agreed, not from the
    // dialog.
    QVERIFY(withFileDialog([&] { chooseFileMenuItem(w, u'т'); },
                           [&](QFileDialog& dialog) {
                               chooseFile(dialog, QString::fromStdString(h.basePath()));
                           },
                           true));
    QTRY_COMPARE(h.messages.texts,
                 QStringList{catalogmessages::tableRefused(tableformat::Refusal::CatalogFile)});
    QCOMPARE(h.baseText(), before);

    // Nor onto the backup of this morning's catalog, which the user may need.
    h.messages.texts.clear();
    const std::string backup = h.dir.file("base.bak");
    // The text differs from anything an export writes, so even a partial overwrite would show.
    writeFile(backup, "this morning");
    QVERIFY(withFileDialog(
        [&] { chooseFileMenuItem(w, u'т'); },
        [&](QFileDialog& dialog) { chooseFile(dialog, QString::fromStdString(backup)); }, true));
    QTRY_COMPARE(h.messages.texts,
                 QStringList{catalogmessages::tableRefused(tableformat::Refusal::BackupFile)});
    QCOMPARE(readFile(backup), std::string("this morning"));
}

void TableTransferTest::importAddsTheRowsAndSaysWhatHappened() {
    MainWindowHarness h(lineOf({"1", "Первый", "1", "", "01.01.2020", "", "", "12.03.05"}));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const QString table = tablePathIn(h, "из другой программы.csv");
    // The table is separated by commas under both locales, so the import cannot simply rely on the
    // user's own separator. Its rows cover a cell with two actors, a row without a film name, and
    // a row with neither actor nor disks.
    writeFile(table.toStdString(), "Title,Actors,Disks\r\n"
                                   "Солярис,\"Донатас Банионис, Наталья Бондарчук\",2\r\n"
                                   ",Никто,1\r\n"
                                   "Зеркало,,\r\n");
    const std::string before = h.baseText();
    QVERIFY(withFileDialog([&] { chooseFileMenuItem(w, u'и'); },
                           [&](QFileDialog& dialog) {
                               QCOMPARE(dialog.windowTitle(), QStringLiteral("Импорт из таблицы"));
                               QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
                               QCOMPARE(dialog.nameFilters(),
                                        QStringList({QStringLiteral("Таблица CSV (*.csv)"),
                                                     QStringLiteral("Все файлы (*)")}));
                               chooseFile(dialog, table);
                           }));
    // Rows are counted with the heading as the first, so the nameless film, second among the data
    // rows, is reported as row 3.
    QTRY_COMPARE(h.messages.texts, QStringList{QStringLiteral(
                                       "Добавлено фильмов: 2.\nНе добавлено: 1.\nстрока 3: нет "
                                       "названия фильма\nЧто сделано с этими строками, "
                                       "записано в таблицу «из другой программы - отчёт "
                                       "импорта.csv» рядом с импортированной таблицей.")});
    const QString today = regional::todayDateText();
    const QString noDate = regional::fromCp1251(emptyDateGiven());
    // The old line stays byte for byte and the new ones follow it. Numbers go on from 1 to 2 and 3
    // without a gap for the refused row, only the first of the two actors is kept, an empty disk
    // count becomes 1, and the date of change is today.
    QCOMPARE(QByteArray::fromStdString(h.baseText()), QByteArray::fromStdString(before) + QByteArray::fromStdString(lineOf({"2", "Солярис", "2", "Донатас Банионис", today, "", "", noDate}) +
                               lineOf({"3", "Зеркало", "1", "", today, "", "", noDate})));
    QCOMPARE(h.filmCell(2, 1), QStringLiteral(" Солярис"));
    QCOMPARE(h.filmCell(3, 0), QStringLiteral(" 3"));
    // An actor who came with the table must also be offered in the actor field's list, without a
    // restart.
    QVERIFY(w.edRol->findText(QStringLiteral("Донатас Банионис")) >= 0);

    // The whole import is one step of the undo: Ctrl+Z takes both films back, the file as
    // it was before, and Ctrl+Y brings them again.
    const std::string imported = h.baseText();
    QCOMPARE(w.UndoItem->text(), QStringLiteral("&Отменить импорт"));
    activate(&w);
    // In a text field Ctrl+Z would undo typing there. With the focus on the table it reaches the
    // catalog's undo.
    w.sgTabl->setFocus();
    pressKey(w.sgTabl, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.catalog.records.recordCount(), 1);
    QVERIFY(h.baseText() == before);
    QCOMPARE(w.RedoItem->text(), QStringLiteral("&Повторить импорт"));
    pressKey(w.sgTabl, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.catalog.records.recordCount(), 3);
    QVERIFY(h.baseText() == imported);
}

void TableTransferTest::importRefusesATableWithoutFilmNames() {
    MainWindowHarness h(lineOf({"1", "Первый"}));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const QString table = tablePathIn(h, "t.csv");
    // This table is in the Windows code page and separated by ";", unlike the UTF-8 one with
    // commas above. Neither heading, year or genre, can stand for the film's name.
    writeFile(table.toStdString(), regional::toCp1251(QStringLiteral("Год;Жанр\r\n1979;драма\r\n")));
    const std::string before = h.baseText();
    // The window says why nothing can be added, and only Cancel closes it.
    QString said;
    QVERIFY(withFileDialog([&] { chooseFileMenuItem(w, u'и'); },
                           [&](QFileDialog& dialog) { chooseFile(dialog, table); }, std::nullopt,
                           [&](TfmImport& window) {
                               // The text is copied out while the window is still open and
                               // compared after it has closed, where a failed comparison ends the
                               // test itself and not just this handler.
                               said = window.lbCounts->text();
                               QVERIFY(!window.btAdd->isEnabled());
                               guitest::key(&window, Qt::Key_Escape);
                           }));
    QCOMPARE(said, QStringLiteral("Ни один столбец не выбран как «Название фильма»: выберите это "
                                  "поле над столбцом с названиями фильмов, без него добавить "
                                  "нечего."));
    QCOMPARE(h.messages.texts, QStringList());
    QCOMPARE(h.baseText(), before);
    // The table on screen counts two rows more than there are films, so 3 means the one film is
    // still alone.
    QCOMPARE(h.rowCount(), 3);
}

void TableTransferTest::importKeepsAnotherProgramsChange() {
    MainWindowHarness h(lineOf({"1", "Первый"}));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const QString table = tablePathIn(h, "t.csv");
    writeFile(table.toStdString(), "Title\r\nNew\r\n");
    const std::string theirs = lineOf({"1", "Их запись"}) + lineOf({"2", "Ещё одна"});
    // The order matters: the window has already read its own catalog, so this write puts a
    // different file under it, as another program would. The import must notice that before it
    // saves.
    writeFile(h.basePath(), theirs);
    QVERIFY(withFileDialog([&] { chooseFileMenuItem(w, u'и'); }, [&](QFileDialog& dialog) {
        chooseFile(dialog, table);
    }));
    QTRY_COMPARE(h.messages.texts,
                 QStringList{QStringLiteral("Из таблицы ничего не добавлено. ") +
                             catalogmessages::refusal(
                                 testsupport::refusalOf(catalog::Refusal::Kind::Changed))});
    QCOMPARE(h.baseText(), theirs);
    // The window goes on showing the one film it had read, not the two now in the file, and not
    // the row from the table.
    QCOMPARE(h.rowCount(), 3);
}

void TableTransferTest::cancelledDialogsChangeNothing() {
    MainWindowHarness h(lineOf({"1", "Первый"}));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const std::string before = h.baseText();
    const auto cancel = [](QFileDialog& dialog) { dialog.reject(); };
    QVERIFY(withFileDialog([&] { chooseFileMenuItem(w, u'т'); }, cancel));
    QVERIFY(withFileDialog([&] { chooseFileMenuItem(w, u'и'); }, cancel));
    // With the catalog alone in the folder, the cancelled export created no table and the
    // cancelled import no report.
    QCOMPARE(testsupport::listFolder(h.dir.path()), std::string("base.txt"));
    QCOMPARE(h.baseText(), before);
    QCOMPARE(h.messages.texts, QStringList());
}

void TableTransferTest::dateGivenFromATable_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("stored"); // "-" for no date
    // The two locales the test runs under: Russian "dd.MM.yyyy" and American "M/d/yy".
    const bool russian = regional::dateSeparator() == QLatin1Char('.');
    QTest::newRow("the field's own form stays") << (russian ? "12.03.05" : "03/12/05")
                                                << (russian ? "12.03.05" : "03/12/05");
    // Day and month may be unknown as long as the year is there. Compare the last row, where the
    // year is the part left out.
    QTest::newRow("blank day and month stay") << (russian ? ".  .05" : "/  /05")
                                              << (russian ? ".  .05" : "/  /05");
    // A date not in the field's form is read and written anew, with two digits for each part:
    // 12.3.2005 becomes 12.03.05.
    QTest::newRow("a four-digit year becomes two") << (russian ? "12.3.2005" : "3/12/2005")
                                                   << (russian ? "12.03.05" : "03/12/05");
    // The digits have the right form, but February has no 31st day, so the cell counts as no date.
    QTest::newRow("no such day") << (russian ? "31.02.05" : "02/31/05") << "-";
    // A catalog from another PC: the date field reads its separators, and so does the import.
    QTest::newRow("another separator stays")
        << (russian ? "12/03/05" : "12.03.05") << (russian ? "12/03/05" : "12.03.05");
    QTest::newRow("dashes stay") << (russian ? "12-03-05" : "03-12-05")
                                 << (russian ? "12-03-05" : "03-12-05");
    // Here the separator does change: the four-digit year forces a rewrite, and that uses the
    // user's own separator, whereas the dashes of the row before were kept.
    QTest::newRow("a four-digit year under dashes")
        << (russian ? "12-3-2005" : "3-12-2005") << (russian ? "12.03.05" : "03/12/05");
    QTest::newRow("no such day under slashes") << (russian ? "31/02/05" : "02.31.05") << "-";
    QTest::newRow("no date at all") << "вчера" << "-";
    QTest::newRow("year missing") << (russian ? "12.03." : "03/12/") << "-";
}

void TableTransferTest::dateGivenFromATable() {
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    // The function works on code page bytes and returns an optional. An empty result is shown as
    // "-", which stands for "no date" in the rows above.
    const auto result = tabletransfer::dateGivenToStore(regional::toCp1251(cell));
    QCOMPARE(result ? regional::fromCp1251(*result) : QStringLiteral("-"), stored);
}

void TableTransferTest::daysAreCountedUnderEverySeparator() {
    // The lent-disks window's "Дней" reads every date given that the date field reads.
    const QDate given = QDate::currentDate().addDays(-3);
    // The regional format may give a four-digit year, so the text first goes through the same
    // conversion as an imported cell, which brings it to the eight-character form.
    const auto stored = tabletransfer::dateGivenToStore(
        regional::toCp1251(given.toString(regional::shortDateFormat())));
    // The loop below overwrites the characters at 2 and 5, which are the separators only in the
    // eight-character form, such as 12.03.05.
    QVERIFY(stored && stored->size() == 8);
    catalog::RecordStore store;
    std::vector<int> rows;
    // The user's own separator comes first and then the three known ones, one of which repeats it
    // under the locales used here. That makes four records, all with the same day.
    for (const char separator : {stored->at(2), '.', '/', '-'}) {
        std::string date = *stored;
        date[2] = date[5] = separator;
        store.append(testsupport::recordOf(
            {std::to_string(rows.size() + 1), "F", "1", "", "", "", "Петя", date}));
        // The size is read before the element is added, so the rows become 1, 2, 3, 4, matching
        // the numbers given to the records.
        rows.push_back(static_cast<int>(rows.size()) + 1);
    }
    static const RecordListModel::Column columns[] = {{u"Дней", RecordListModel::kDaysSinceGiven,
                                                       45, RecordListModel::SortBy::Days,
                                                       Qt::AlignRight}};
    RecordListModel model(columns);
    model.load(store, rows, 0, Qt::AscendingOrder);
    // Without this check an empty model would pass, since the loop below would compare nothing.
    QCOMPARE(model.rowCount(), 4);
    for (int r = 0; r < model.rowCount(); ++r)
        QCOMPARE(model.data(model.index(r, 0), Qt::DisplayRole).toString(), QStringLiteral("3"));
}

// The class is declared in a .cpp file, so the moc output included below has to be compiled
// together with it.
BRELVO_GUI_TEST_MAIN(TableTransferTest)
#include "table_transfer_locale_test.moc"
