// The import window over real tables: what it guesses, a choice changed with the keyboard,
// the counts as the choices change, "Добавить" refused without film names, and, over the
// real main window and catalog file, what "Добавить" and Escape leave, the report table,
// a save that fails, and a file dropped onto the main window.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>
#include <filesystem>

#include "controls/actorcombo.h"
#include "controls/filmgrid.h"
#include "controls/memo.h"
#include "forms/Import.h"
#include "forms/catalogmessages.h"
#include "forms/tabletransfer.h"
#include "gui_input.h"
#include "mainwindow_harness.h"

using testsupport::MainWindowHarness;
using testsupport::readFile;
using testsupport::withModal;
using testsupport::writeFile;

namespace {

// Drives the import window with key presses, simulated drags and the drop handler, then compares
// what it shows, gives back or leaves on disk. The first tests load bytes straight into a
// ShownWindow, so no catalog file is involved. The later ones start a MainWindowHarness on a
// one-film catalog, and withModal runs the action that opens the import window and acts on it
// there. Those tests then compare the base file's text, the messages and the folder listing with
// what they were before. The tests share just constants and helpers: each builds its own window or
// harness, so none relies on an earlier one.
constexpr int kNotRead = tableimport::kNotRead;
constexpr int kName = catalog::colName;
constexpr int kKol = catalog::colKol;
constexpr int kRol = catalog::colRol;
constexpr int kText = catalog::colText;
constexpr int kOut = catalog::colOut;
constexpr int kDatOut = catalog::colDatOut;

// Literals here are UTF-8, while records and the Windows-1251 tables hold one byte per letter, so
// expected text has to go through this before it is compared with them.
std::string cp1251(const char* utf8) {
    return regional::toCp1251(QString::fromUtf8(utf8));
}

platform::Bytes bytesOf(const std::string& text) {
    return platform::Bytes(text.begin(), text.end());
}

// The window as the main window opens it, on a table of these bytes, shown and active.
struct ShownWindow {
    // recordsBefore stands for the films already in the catalog and so limits how many rows still
    // fit. The table is loaded before the window is shown.
    explicit ShownWindow(const std::string& table, int recordsBefore = 0) {
        window.load(QStringLiteral("/tables/films.csv"), bytesOf(table),
                    tabletransfer::importRules(), recordsBefore);
        shown = guitest::showActive(&window);
    }
    TfmImport window;
    // A failed QVERIFY in the constructor would leave just the constructor and let the test run
    // on, so the outcome is kept here and each test has to check it first.
    bool shown = false;
};

// Reads the choices from left to right, so an index in the list is a table column. Comparing the
// list with an expected one therefore checks the number of columns too.
QList<int> fieldsShown(const TfmImport& w) {
    QList<int> fields;
    for (int c = 0; c < w.columnCount(); ++c)
        fields << w.fieldChoice(c)->currentData().toInt();
    return fields;
}

// Row 0 is the first row of data: while the header box is checked, the header line is not among
// the preview's rows. Columns that are not read are still counted.
QString previewCell(const TfmImport& w, int row, int column) {
    const QAbstractItemModel* model = w.sgPreview->model();
    return model->data(model->index(row, column)).toString();
}

// Picks a field for column c with the keyboard, as the user does in the closed box: Home
// to "Не читать", then down the list.
void chooseField(TfmImport& w, int c, int field) {
    QComboBox* box = w.fieldChoice(c);
    box->setFocus();
    // Home gives the walk a known start, so the number of Down presses equals the field's index in
    // the list. Each press changes the choice at once, so the fields passed over are chosen for a
    // moment too, which can take them from other columns.
    guitest::key(box, Qt::Key_Home);
    for (int i = 0; i < box->findData(field); ++i)
        guitest::key(box, Qt::Key_Down);
    // A field missing from the list gives findData -1: no Down is sent and this comparison fails.
    // It returns from the helper alone, so the calling test carries on with its own checks.
    QCOMPARE(box->currentData().toInt(), field);
}

void chooseItem(QComboBox* box, const QString& text) {
    box->setFocus();
    guitest::key(box, Qt::Key_Home);
    // The index test ends the walk on the last item when the text is not in the list. Without it
    // the loop would never end; with it the comparison below reports the miss.
    while (box->currentText() != text && box->currentIndex() + 1 < box->count())
        guitest::key(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), text);
}

const QString kNoNameColumn = QStringLiteral(
    "Ни один столбец не выбран как «Название фильма»: выберите это поле над столбцом с "
    "названиями фильмов, без него добавить нечего.");

// The widget a drop at pos of window lands on, as Qt's window hands it over: the control
// under the point, or the nearest of its parents that takes drops.
QWidget* dropTarget(QWidget* window, QPoint pos) {
    // childAt gives null where no child lies under the point, and then the window itself is the
    // candidate.
    QWidget* widget = window->childAt(pos);
    if (!widget)
        widget = window;
    // The climb stops at the window, so it cannot run past it to a null parent. If the window
    // takes no drops either, the result is null and the drag counts as refused.
    while (widget != window && !widget->acceptDrops())
        widget = widget->parentWidget();
    return widget->acceptDrops() ? widget : nullptr;
}

// Drags data over the control at pos of window and drops it there, as a file manager does;
// true when the window took the drop.
bool dragAndDrop(QWidget* window, QPoint pos, QMimeData* data) {
    QWidget* target = dropTarget(window, pos);
    if (!target)
        return false;
    // Drag events carry positions in the receiving widget's own coordinates, so the point is
    // mapped from the window once and used for all three events.
    const QPoint at = target->mapFrom(window, pos);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A widget that refuses the enter event gets no move or drop, so a refusal here ends the drag.
    // sendEvent returns after the handler has run, which makes the answer ready to read.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // The left button is held during enter and move and is up at the drop, since letting it go is
    // what drops the data.
    QDropEvent drop(QPointF(at), actions, data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QMimeData* filesDragged(const QStringList& paths) {
    // The data has no parent and dragAndDrop does not delete it, so the caller has to, once the
    // drop has been handled.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    // A file manager offers the names as text too, which a text field would type in.
    data->setText(paths.join(QLatin1Char('\n')));
    return data;
}

QPoint centreOf(QWidget* window, QWidget* control) {
    return control->mapTo(window, control->rect().center());
}

// A table whose rows the import takes whole, Russian headers as a spreadsheet user writes.
const char kTwoFilms[] = "Название;Дисков;В ролях\r\n"
                         "Солярис;2;Донатас Банионис, Наталья Бондарчук\r\n"
                         "Зеркало;1;Маргарита Терехова\r\n";

// The catalog lines that kTwoFilms must turn into, numbered from firstNumber. Of the two actors
// given for the first film just the first is kept, the change date is today's, and the date of
// lending is the empty date. With 2 the films get numbers 2 and 3.
std::string twoFilmsLines(int firstNumber) {
    const QString today = regional::todayDateText();
    const QString noDate = regional::emptyDateGiven();
    return testsupport::catalogOf(
        {{QString::number(firstNumber), "Солярис", "2", "Донатас Банионис", today, "", "", noDate},
         {QString::number(firstNumber + 1), "Зеркало", "1", "Маргарита Терехова", today, "", "",
          noDate}});
}

// One record with number 1, so imported films go on from 2. The main list then has three rows: the
// headings, this film and the empty entry row.
const std::string kOneFilm = testsupport::catalogOf({{"1", "Первый"}});

} // namespace

// Qt Test runs the slots in the order they are declared here, and a slot ending in _data supplies
// the rows for the slot of the same name.
class ImportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void guessesHowToReadTheTable_data();
    void guessesHowToReadTheTable();
    void eachChoiceStandsOverItsColumn();
    void aFieldChosenLeavesTheColumnThatHadIt();
    void aSeparatorChosenReadsTheColumnsAgain();
    void rowsThatDisagreeOnTheEncodingAreSaid();
    void theCountsFollowTheChoices();
    void addWaitsForAColumnOfFilmNames();

    void escapeChangesNothing();
    void addAppendsTheRowsAsOneStepAndSaysWhatHappened();
    void theReportGoesBesideTheTableOrToTheProgram_data();
    void theReportGoesBesideTheTableOrToTheProgram();
    void aFailedSaveSaysTheImportIsNotInTheFile();
    void aFileDroppedOntoTheMainWindowIsImported_data();
    void aFileDroppedOntoTheMainWindowIsImported();
    void otherDropsAreLeftToTheControls();
};

void ImportWindowTest::guessesHowToReadTheTable_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("headerRow");
    // One entry per column of the table, in order, with kNotRead for a column the guess leaves
    // out.
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QString>("firstCell");
    QTest::addColumn<QString>("counts");

    // The quoted actors contain a comma, which must not start a new column: five fields are
    // expected. The empty cells of the second film do not keep it from being added.
    QTest::newRow("Calc: Russian names, commas, UTF-8")
        << QByteArray("Название,Дисков,В ролях,Кому отдал,Когда отдал\r\n"
                      "Солярис,2,\"Донатас Банионис, Наталья Бондарчук\",Петя,\r\n"
                      "Зеркало,1,,,\r\n")
        << true << QList<int>{kName, kKol, kRol, kOut, kDatOut} << QStringLiteral("Солярис")
        << QStringLiteral("Будет добавлено фильмов: 2 из 2.");
    // The "sep=;" line is neither the header nor a film: the line after it gives the fields, and
    // the count is 1 of 1.
    QTest::newRow("Excel: its separator line, Windows-1251, semicolons")
        << QByteArray::fromStdString("sep=;\r\n" +
                                     cp1251("Фильм;Кол-во;Актёры;Примечания\r\n"
                                            "Зеркало;1;Маргарита Терехова;о детстве\r\n"))
        << true << QList<int>{kName, kKol, kRol, kText} << QStringLiteral("Зеркало")
        << QStringLiteral("Будет добавлено фильмов: 1 из 1.");
    // The cast holds a semicolon, yet the tab has to win as separator, or the row would fall apart
    // differently. The first cell is "Solaris" although its column is not read, because the
    // preview shows unread columns too.
    QTest::newRow("tabs: the title in the user's language fills the name, media is no count")
        << QByteArray("OriginalTitle\tTranslatedTitle\tMedia\tCast\r\n"
                      "Solaris\tСолярис\tDVD\tDonatas Banionis::Kris Kelvin; Natalya "
                      "Bondarchuk::Hari\r\n")
        << true << QList<int>{kNotRead, kName, kNotRead, kRol} << QStringLiteral("Solaris")
        << QStringLiteral("Будет добавлено фильмов: 1 из 1.");
    // UTF-16 little-endian with its mark, as a spreadsheet's "Unicode text" is written.
    QString unicodeText = QStringLiteral("Название\tДисков\r\nСталкер\t2\r\n");
    QByteArray utf16("\xFF\xFE");
    // utf16() gives the units in the machine's own byte order, which matches the FF FE mark on a
    // little-endian machine. Each unit takes two bytes, hence size() * 2.
    utf16.append(reinterpret_cast<const char*>(unicodeText.utf16()), unicodeText.size() * 2);
    QTest::newRow("UTF-16 with its mark, tabs")
        << utf16 << true << QList<int>{kName, kKol} << QStringLiteral("Сталкер")
        << QStringLiteral("Будет добавлено фильмов: 1 из 1.");
    // Neither "Солярис" nor "2" is a known heading, so the first line counts as data and appears
    // in the preview, and no column gets a field.
    QTest::newRow("no header row: the user maps the columns")
        << QByteArray::fromStdString(cp1251("Солярис;2\r\nЗеркало;1\r\n")) << false
        << QList<int>{kNotRead, kNotRead} << QStringLiteral("Солярис") << kNoNameColumn;
}

void ImportWindowTest::guessesHowToReadTheTable() {
    QFETCH(QByteArray, table);
    QFETCH(bool, headerRow);
    QFETCH(QList<int>, fields);
    QFETCH(QString, firstCell);
    QFETCH(QString, counts);
    ShownWindow s(table.toStdString());
    QVERIFY(s.shown);
    TfmImport& w = s.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Импорт из таблицы"));
    QCOMPARE(w.lbFile->text(), QStringLiteral("Файл: films.csv"));
    QCOMPARE(w.cbEncoding->currentText(), QStringLiteral("Определить"));
    QCOMPARE(w.cbSeparator->currentText(), QStringLiteral("Определить"));
    QCOMPARE(w.chHeaderRow->isChecked(), headerRow);
    QVERIFY(w.chFit->isChecked());
    QCOMPARE(fieldsShown(w), fields);
    QCOMPARE(previewCell(w, 0, 0), firstCell);
    QCOMPARE(w.lbCounts->text(), counts);
    // The button follows one rule: it is enabled exactly when some column is mapped to the film
    // name.
    QCOMPARE(w.btAdd->isEnabled(), fields.contains(kName));
    QVERIFY(w.lbNotice->isHidden());
}

void ImportWindowTest::eachChoiceStandsOverItsColumn() {
    // More columns than the window has room for: Tab to the last choice brings its column
    // into view, and every choice stays over its own column as the preview scrolls.
    std::string table;
    // Builds "Title1;Column2;…;Column12" and, below, "value 1;…;value 12". The separator goes
    // before every cell but the first, so no empty thirteenth column appears at the end.
    for (int c = 1; c <= 12; ++c)
        table += (c > 1 ? ";" : "") + std::string(c == 1 ? "Title" : "Column") + std::to_string(c);
    table += "\r\n";
    for (int c = 1; c <= 12; ++c)
        table += (c > 1 ? ";" : "") + std::string("value ") + std::to_string(c);
    table += "\r\n";
    ShownWindow s(table);
    QVERIFY(s.shown);
    TfmImport& w = s.window;
    QCOMPARE(w.columnCount(), 12);
    QCOMPARE(w.sgPreview->horizontalScrollBar()->value(), 0);
    // Both left edges are compared in the window's coordinates. columnViewportPosition counts from
    // the visible edge of the cells and is negative for a column scrolled off to the left, so the
    // same check holds before and after scrolling.
    const auto checkAligned = [&] {
        const QWidget* cells = w.sgPreview->viewport();
        for (int c = 0; c < w.columnCount(); ++c) {
            const QComboBox* box = w.fieldChoice(c);
            const QPoint column =
                cells->mapTo(&w, QPoint(w.sgPreview->columnViewportPosition(c), 0));
            QCOMPARE(box->mapTo(&w, QPoint(0, 0)).x(), column.x());
            QCOMPARE(box->width(), w.sgPreview->columnWidth(c));
            // A column must be at least as wide as its choice asks for, or the field's name would
            // be cut off.
            QVERIFY(box->width() >= box->sizeHint().width());
        }
    };
    checkAligned();
    w.fieldChoice(0)->setFocus();
    // Eleven Tabs lead from choice 0 to choice 11, so the choices must follow one another in the
    // tab order with nothing between them.
    for (int c = 1; c < 12; ++c)
        guitest::key(&w, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.fieldChoice(11));
    QVERIFY(w.sgPreview->horizontalScrollBar()->value() > 0);
    // The last choice is wholly inside the cells' room, which clips the others.
    const QRect room(w.sgPreview->viewport()->mapTo(&w, QPoint(0, 0)),
                     w.sgPreview->viewport()->size());
    const QRect last(w.fieldChoice(11)->mapTo(&w, QPoint(0, 0)), w.fieldChoice(11)->size());
    // QRect::right() is the last pixel inside the rectangle, so equal edges still mean that the
    // choice is wholly visible.
    QVERIFY(room.left() <= last.left() && last.right() <= room.right());
    checkAligned();
    QCOMPARE(w.fieldChoice(11)->accessibleName(), QStringLiteral("Столбец 12: Column12"));
    guitest::key(&w, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.sgPreview);
}

void ImportWindowTest::aFieldChosenLeavesTheColumnThatHadIt() {
    ShownWindow s("Фильм;Оригинальное название;Примечание\r\nСолярис;Solaris;фантастика\r\n");
    QVERIFY(s.shown);
    TfmImport& w = s.window;
    // Both of the first two headings could mean a title, but the name goes to one column and the
    // other stays unread.
    QCOMPARE(fieldsShown(w), (QList<int>{kName, kNotRead, kText}));

    // A field belongs to one column at most: giving the name to column 1 sets column 0 to "not
    // read", and the record then takes its name from "Solaris".
    chooseField(w, 1, kName);
    QCOMPARE(fieldsShown(w), (QList<int>{kNotRead, kName, kText}));
    QCOMPARE(w.importResult().records.at(0).Name, std::string("Solaris"));
    // On its way down to the note, column 1's list passed over the name, which stays where
    // it was chosen.
    chooseField(w, 0, kText);
    QCOMPARE(fieldsShown(w), (QList<int>{kText, kName, kNotRead}));
    // The note is stored with a space after it, so the expected text has one as well.
    QCOMPARE(w.importResult().records.at(0).Text, cp1251("Солярис "));
    QCOMPARE(w.lbCounts->text(), QStringLiteral("Будет добавлено фильмов: 1 из 1."));

    // What was chosen by hand stays when the first row is said to be data after all.
    w.chHeaderRow->setFocus();
    // Unchecking the box turns the heading line into a film of its own: the count goes from 1 of 1
    // to 2 of 2 and the preview gains a row.
    guitest::key(&w, Qt::Key_Space);
    QVERIFY(!w.chHeaderRow->isChecked());
    QCOMPARE(fieldsShown(w), (QList<int>{kText, kName, kNotRead}));
    QCOMPARE(w.lbCounts->text(), QStringLiteral("Будет добавлено фильмов: 2 из 2."));
    QCOMPARE(w.sgPreview->model()->rowCount(), 2);
}

void ImportWindowTest::aSeparatorChosenReadsTheColumnsAgain() {
    ShownWindow s("Название;Примечание\r\nА, Б;x\r\n");
    QVERIFY(s.shown);
    TfmImport& w = s.window;
    QCOMPARE(fieldsShown(w), (QList<int>{kName, kText}));
    // With a comma the heading line is a single cell that matches no field, while "А, Б;x" splits
    // into "А" and " Б;x", its leading space kept. That row gives the table two columns, and
    // neither has a field.
    chooseItem(w.cbSeparator, QStringLiteral(","));
    QCOMPARE(w.columnCount(), 2);
    QCOMPARE(previewCell(w, 0, 0), QStringLiteral("А"));
    QCOMPARE(previewCell(w, 0, 1), QStringLiteral(" Б;x"));
    QCOMPARE(fieldsShown(w), (QList<int>{kNotRead, kNotRead}));
    QVERIFY(!w.btAdd->isEnabled());
    // Going back to detection makes the guess anew, so the fields lost with the comma return
    // without being chosen.
    chooseItem(w.cbSeparator, QStringLiteral("Определить"));
    QCOMPARE(fieldsShown(w), (QList<int>{kName, kText}));
    QVERIFY(w.btAdd->isEnabled());
    QCOMPARE(w.cbSeparator->itemText(3), QStringLiteral("табуляция"));
}

void ImportWindowTest::rowsThatDisagreeOnTheEncodingAreSaid() {
    const std::string table = "Title;Notes\r\n"
                              "Солярис;фантастика\r\n" +
                              cp1251("Зеркало;о детстве\r\n") + "Сталкер;зона\r\n";
    ShownWindow s(table);
    QVERIFY(s.shown);
    TfmImport& w = s.window;
    QVERIFY(w.lbNotice->isVisible());
    QCOMPARE(w.lbNotice->text(),
             QStringLiteral("Кодировка определена как UTF-8, но строка 3 читается как "
                            "Windows-1251: проверьте текст в таблице ниже и, если он искажён, "
                            "выберите кодировку."));
    QCOMPARE(previewCell(w, 0, 0), QStringLiteral("Солярис"));
    QVERIFY(previewCell(w, 1, 0) != QStringLiteral("Зеркало"));
    // The preview shows what each encoding would store; a choice of the user's is no guess.
    chooseItem(w.cbEncoding, QStringLiteral("Windows-1251"));
    QVERIFY(w.lbNotice->isHidden());
    QCOMPARE(previewCell(w, 1, 0), QStringLiteral("Зеркало"));
    QCOMPARE(w.sgPreview->model()->headerData(1, Qt::Vertical).toInt(), 3);
    QCOMPARE(w.importResult().records.at(1).Name, cp1251("Зеркало"));
}

void ImportWindowTest::theCountsFollowTheChoices() {
    ShownWindow s("Название;Дисков;Примечание\r\n"
                  "Очень длинное название фильма для проверки;2;с → стрелкой\r\n"
                  ";1;без названия\r\n"
                  "Сталкер;много;\r\n"
                  "Зеркало;1;\r\n");
    QVERIFY(s.shown);
    TfmImport& w = s.window;
    const QString fitted = QStringLiteral(
        "Будет добавлено фильмов: 3 из 4.\nИз них будет подогнано: 2 (укорочено: 1; заменены "
        "символы: 1; количество дисков заменено на 1: 1).\nНе будет добавлено: 1 (нет названия "
        "фильма: 1).");
    // The first film is both shortened and has its arrow replaced, the third gets 1 for "много".
    // That makes three reasons but two films adjusted, so the reasons may add up to more than the
    // count before them. The second row has no name, which no adjustment can mend.
    QCOMPARE(w.lbCounts->text(), fitted);
    // The cut falls after a whole word, and the ellipsis is one character in Windows-1251: 33
    // letters and spaces plus 1 make 34.
    QCOMPARE(w.importResult().records.at(0).Name, cp1251("Очень длинное название фильма для…"));
    // Windows-1251 has no arrow, so two plain characters stand in for it and the text grows by
    // one.
    QCOMPARE(w.importResult().records.at(0).Text, cp1251("с -> стрелкой "));

    // Alt with the underlined letter, as the keyboard sends it.
    QTest::sendKeyEvent(QTest::Click, guitest::windowOf(&w), Qt::Key(u'П'), QStringLiteral("п"),
                        Qt::AltModifier);
    QTRY_VERIFY(!w.chFit->isChecked());
    // A row left out is counted under a single reason. The first film is too long and has the
    // arrow, but is listed for its characters alone, so 1 + 1 + 1 gives the 3 rows not added.
    QCOMPARE(w.lbCounts->text(),
             QStringLiteral("Будет добавлено фильмов: 1 из 4.\nНе будет добавлено: 3 (символы не "
                            "из Windows-1251: 1; нет названия фильма: 1; количество дисков не "
                            "число от 1 до 999: 1)."));
    QCOMPARE(w.importResult().added, 1);
    w.chFit->setFocus();
    guitest::key(&w, Qt::Key_Space);
    // Checking the box again gives the very same text, so the adjustments are worked out from the
    // table each time and not from rows already changed.
    QCOMPARE(w.lbCounts->text(), fitted);

    // A catalog with room for one more film takes the first, the rest are counted out.
    ShownWindow full(kTwoFilms, catalog::kMaxRecords - 1);
    QVERIFY(full.shown);
    QCOMPARE(full.window.lbCounts->text(),
             QStringLiteral("Будет добавлено фильмов: 1 из 2.\nНе будет добавлено: 1 (в каталоге "
                            "может быть не более 9999 записей: 1)."));
}

void ImportWindowTest::addWaitsForAColumnOfFilmNames() {
    ShownWindow s("Название;Примечание\r\nСолярис;фантастика\r\n");
    QVERIFY(s.shown);
    TfmImport& w = s.window;
    QVERIFY(w.btAdd->isDefault());
    chooseField(w, 0, kNotRead);
    QVERIFY(!w.btAdd->isEnabled());
    QCOMPARE(w.lbCounts->text(), kNoNameColumn);
    // Enter presses the default button, which cannot be pressed now.
    guitest::key(&w, Qt::Key_Return);
    // Lets pending events run first, so that a window about to close would have done so before the
    // visibility is checked.
    QVERIFY(guitest::settle());
    QVERIFY(w.isVisible());

    chooseField(w, 1, kName);
    QVERIFY(w.btAdd->isEnabled());
    // Any column may serve as the name, whatever its heading says: the note's text becomes the
    // film's name here.
    QCOMPARE(w.importResult().records.at(0).Name, cp1251("фантастика"));
    guitest::key(&w, Qt::Key_Return);
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

void ImportWindowTest::escapeChangesNothing() {
    MainWindowHarness h(kOneFilm);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const std::string table = h.dir.file("films.csv");
    // The second row has no name, so an import would leave a report behind. The folder listing
    // below can then show that Escape writes none.
    writeFile(table, "Title;Notes\r\nSolaris;x\r\n;no name\r\n");
    const std::string before = h.baseText();
    // The first function opens the import window and the second acts on it while it is open.
    // Without the second the modal window would wait for a user.
    QVERIFY(withModal<TfmImport>([&] { w.FormFileDrop(QString::fromStdString(table)); },
                                 [&](TfmImport& window) {
                                     QCOMPARE(window.lbCounts->text(),
                                              QStringLiteral("Будет добавлено фильмов: 1 из 2.\n"
                                                             "Не будет добавлено: 1 (нет названия "
                                                             "фильма: 1)."));
                                     guitest::key(&window, Qt::Key_Escape);
                                 }));
    QVERIFY(guitest::settle());
    QCOMPARE(h.baseText(), before);
    QCOMPARE(h.rowCount(), 3);
    QCOMPARE(h.messages.texts, QStringList());
    // No base.bak and no report: the catalog was not rewritten at all, which equal text alone
    // would not prove.
    QCOMPARE(testsupport::listFolder(h.dir.path()), std::string("base.txt films.csv"));
    QCOMPARE(w.UndoItem->text(), QStringLiteral("&Отменить"));
}

void ImportWindowTest::addAppendsTheRowsAsOneStepAndSaysWhatHappened() {
    MainWindowHarness h(kOneFilm);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const std::string table = h.dir.file("films.csv");
    writeFile(table, kTwoFilms);
    const std::string before = h.baseText();
    QVERIFY(
        withModal<TfmImport>([&] { w.FormFileDrop(QString::fromStdString(table)); },
                             [&](TfmImport& window) { guitest::key(&window, Qt::Key_Return); }));
    QTRY_COMPARE(h.messages.texts, QStringList{QStringLiteral("Добавлено фильмов: 2.")});
    // The old text has to come first and unchanged, with the new lines right after it, so the
    // import appends and does not renumber.
    QVERIFY(h.baseText() == before + twoFilmsLines(2));
    // Row 0 holds the headings and row 1 the old film, so the second imported film is in row 3.
    // The grid shows names with a space in front.
    QCOMPARE(h.filmCell(3, 1), QStringLiteral(" Зеркало"));
    QVERIFY(w.edRol->findText(QStringLiteral("Маргарита Терехова")) >= 0);
    // Nothing left out or changed: no report.
    QCOMPARE(testsupport::listFolder(h.dir.path()), std::string("base.bak base.txt films.csv"));
    QCOMPARE(w.UndoItem->text(), QStringLiteral("&Отменить импорт"));
    // One undo takes out both films and also puts the file back, not just the list.
    w.UndoItem->trigger();
    QVERIFY(h.baseText() == before);
}

void ImportWindowTest::theReportGoesBesideTheTableOrToTheProgram_data() {
    QTest::addColumn<QStringList>("inTheWay"); // folders where a report would go
    QTest::addColumn<QString>("reportIn");     // "tables", "program" or "" for none
    QTest::newRow("beside the table") << QStringList{} << QStringLiteral("tables");
    QTest::newRow("the table's folder takes none")
        << QStringList{QStringLiteral("tables")} << QStringLiteral("program");
    QTest::newRow("neither folder takes one")
        << QStringList{QStringLiteral("tables"), QStringLiteral("program")} << QString();
}

void ImportWindowTest::theReportGoesBesideTheTableOrToTheProgram() {
    QFETCH(QStringList, inTheWay);
    QFETCH(QString, reportIn);
    MainWindowHarness h(kOneFilm);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    // The table gets a folder of its own, apart from the program's, so that the two places a
    // report can go to are told apart.
    testsupport::TempDir tables;
    const std::string table = tables.file("films.csv");
    writeFile(table, "Название;Дисков\r\n"
                     "Сталкер;много\r\n"
                     ";1\r\n");
    const std::string reportName = "films - отчёт импорта.csv";
    // A folder of the report's name stands where a folder is to take no report.
    const auto folderOf = [&](const QString& which) -> std::string {
        return which == QStringLiteral("tables") ? tables.path() : h.dir.path();
    };
    // A file cannot be written where a folder has its name, so this blocks the report while the
    // table beside it stays readable.
    for (const QString& which : inTheWay)
        testsupport::makeFolder(folderOf(which) + "/" + reportName);
    QVERIFY(
        withModal<TfmImport>([&] { w.FormFileDrop(QString::fromStdString(table)); },
                             [&](TfmImport& window) { guitest::key(&window, Qt::Key_Return); }));
    QString said = QStringLiteral("Добавлено фильмов: 1. Из них подогнано: 1.\nНе добавлено: "
                                  "1.\nстрока 3: нет названия фильма\n");
    if (reportIn.isEmpty())
        said += QStringLiteral("Таблицу отчёта «films - отчёт импорта.csv» записать не удалось "
                               "(File access denied).");
    else
        said += QStringLiteral("Что сделано с этими строками, записано в таблицу «films - отчёт "
                               "импорта.csv» %1.")
                    .arg(reportIn == QStringLiteral("tables")
                             ? QStringLiteral("рядом с импортированной таблицей")
                             : QStringLiteral("в папке программы"));
    QTRY_COMPARE(h.messages.texts, QStringList{said});
    if (reportIn.isEmpty())
        return;
    // The report is written with the system's list separator, so the expected text is built from
    // the same setting and does not assume a semicolon.
    const char s = regional::listSeparator();
    const std::string sep(1, s);
    QCOMPARE(QByteArray::fromStdString(readFile(folderOf(reportIn) + "/" + reportName)),
             QByteArray::fromStdString(
                 "\xEF\xBB\xBFСтрока" + sep + "Что сделано" + sep + "Название" + sep +
                 "Дисков\r\n2" + sep + "количество дисков заменено на 1" + sep + "Сталкер" + sep +
                 "много\r\n3" + sep + "не добавлена: нет названия фильма" + sep + sep + "1\r\n"));
}

void ImportWindowTest::aFailedSaveSaysTheImportIsNotInTheFile() {
    MainWindowHarness h(kOneFilm);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const std::string table = h.dir.file("films.csv");
    writeFile(table, kTwoFilms);
    const std::string before = h.baseText();
    // Without a write permission bit the rewrite fails (for root too), after the check.
    namespace fs = std::filesystem;
    fs::permissions(testsupport::fsPath(h.basePath()), fs::perms::owner_read);
    QVERIFY(
        withModal<TfmImport>([&] { w.FormFileDrop(QString::fromStdString(table)); },
                             [&](TfmImport& window) { guitest::key(&window, Qt::Key_Return); }));
    // Two messages must come, the failed save first and the count after it, since the films are in
    // the list even so. The first alone is marked critical.
    QTRY_COMPARE(h.messages.texts.size(), 2);
    QCOMPARE(h.messages.texts,
             (QStringList{QStringLiteral("Импорт не записан в файл базы \"base.txt\" (File access "
                                         "denied). Фильмы из таблицы есть в списке: программа "
                                         "запишет их со следующим изменением каталога или при "
                                         "закрытии, а «Правка» → «Отменить импорт» уберёт их."),
                          QStringLiteral("Добавлено фильмов: 2.")}));
    QCOMPARE(h.messages.critical, (QList<bool>{true, false}));
    QVERIFY(h.baseText() == before);
    QCOMPARE(h.filmCell(3, 1), QStringLiteral(" Зеркало"));
    // As the message says: the end of the run writes them, once the file takes them.
    fs::permissions(testsupport::fsPath(h.basePath()),
                    fs::perms::owner_read | fs::perms::owner_write);
    // Closing the window saves what is still waiting, and the films get the same numbers, 2 and 3,
    // as a save at once would have given.
    w.close();
    QVERIFY(h.baseText() == before + twoFilmsLines(2));
}

void ImportWindowTest::aFileDroppedOntoTheMainWindowIsImported_data() {
    QTest::addColumn<QString>("onto");
    QTest::newRow("the film list") << QStringLiteral("sgTabl");
    QTest::newRow("a text field, which would type the name in") << QStringLiteral("edName");
    QTest::newRow("the note") << QStringLiteral("mmText");
}

void ImportWindowTest::aFileDroppedOntoTheMainWindowIsImported() {
    QFETCH(QString, onto);
    MainWindowHarness h(kOneFilm);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QWidget* control = onto == QStringLiteral("sgTabl")   ? static_cast<QWidget*>(w.sgTabl)
                       : onto == QStringLiteral("edName") ? static_cast<QWidget*>(w.edName)
                                                          : static_cast<QWidget*>(w.mmText);
    testsupport::TempDir tables;
    // The Cyrillic letters and the space in the name show that the path survives its way through a
    // file URL and back.
    const std::string table = tables.file("из Calc.csv");
    writeFile(table, kTwoFilms);
    const std::string before = h.baseText();
    const QString nameBefore = w.edName->text();
    // The count is kept for a check after the window has closed, since a failed comparison inside
    // the lambda would return from the lambda alone.
    QString countsShown;
    QVERIFY(withModal<TfmImport>(
        [&] {
            QMimeData* data = filesDragged({QString::fromStdString(table)});
            QVERIFY(dragAndDrop(&w, centreOf(&w, control), data));
            // The drag's data is gone before the import window opens, so the main window has to
            // keep the path itself when it takes the drop.
            delete data;
            // The window opens once the drop is over, from the event loop.
            QVERIFY(guitest::settle());
        },
        [&](TfmImport& window) {
            countsShown = window.lbCounts->text();
            QCOMPARE(window.lbFile->text(), QStringLiteral("Файл: из Calc.csv"));
            guitest::key(&window, Qt::Key_Return);
        }));
    QCOMPARE(countsShown, QStringLiteral("Будет добавлено фильмов: 2 из 2."));
    QTRY_COMPARE(h.messages.texts, QStringList{QStringLiteral("Добавлено фильмов: 2.")});
    QVERIFY(h.baseText() == before + twoFilmsLines(2));
    // The drag also carried the path as text; an unchanged field shows that the drop was taken as
    // a file and not typed in.
    QCOMPARE(w.edName->text(), nameBefore);
}

void ImportWindowTest::otherDropsAreLeftToTheControls() {
    MainWindowHarness h(kOneFilm);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    testsupport::TempDir tables;
    const QString one = QString::fromStdString(tables.file("a.csv"));
    const QString two = QString::fromStdString(tables.file("b.csv"));
    writeFile(one.toStdString(), kTwoFilms);
    writeFile(two.toStdString(), kTwoFilms);
    const std::string before = h.baseText();
    // Closes and counts any modal window that opens. Without it an unwanted import window would
    // hold the test up instead of failing it.
    guitest::OnModal anyWindow([](QWidget* modal) { modal->close(); });

    // Two files at once, a folder, a web address: the film list takes none of them.
    auto* web = new QMimeData;
    web->setUrls({QUrl(QStringLiteral("https://example.org/films.csv"))});
    for (QMimeData* data :
         {filesDragged({one, two}), filesDragged({QString::fromStdString(tables.path())}), web}) {
        // The refusal may come from finding no widget that takes drops or from the enter event;
        // dragAndDrop gives false for both.
        QVERIFY(!dragAndDrop(&w, centreOf(&w, w.sgTabl), data));
        delete data;
    }
    // Text dropped onto a text field is typed in, as before.
    auto* text = new QMimeData;
    text->setText(QStringLiteral("Солярис"));
    QVERIFY(dragAndDrop(&w, centreOf(&w, w.edName), text));
    delete text;
    QCOMPARE(w.edName->text(), QStringLiteral("Солярис"));
    // An accepted file opens its window from the event loop, so the loop has to run before a count
    // of 0 proves anything.
    QVERIFY(guitest::settle());
    QCOMPARE(anyWindow.count(), 0);
    QCOMPARE(h.baseText(), before);
    QCOMPARE(h.messages.texts, QStringList());
}

BRELVO_GUI_TEST_MAIN(ImportWindowTest)
#include "import_window_test.moc"
