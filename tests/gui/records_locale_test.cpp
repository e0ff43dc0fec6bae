// Adding, clearing, selecting, changing and deleting records in the real main window,
// driven with keys and mouse, checked in the grids, the fields and base.txt byte for byte.

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <sys/stat.h>

#include "controls/actorcombo.h"
#include "controls/filmgrid.h"
#include "controls/maskdateedit.h"
#include "controls/memo.h"
#include "controls/spinedit.h"
#include "gui_input.h"
#include "mainwindow_harness.h"

using testsupport::MainWindowHarness;
using testsupport::pressKey;
using testsupport::typeText;

namespace {

QString sep() {
    return QString(regional::dateSeparator());
}

QString untouchedDate() {
    return QStringLiteral("  ") + sep() + QStringLiteral("  ") + sep() + QStringLiteral("  ");
}

// A file line from UTF-8 fields: Num, Name, Kol, Rol, Date, Text, Out, DatOut.
std::string fileLine(const QStringList& fields) {
    return testsupport::catalogLineOf(fields);
}

std::string record(int n, const QString& name, const QString& actor = {}, const QString& out = {},
                   const QString& note = QStringLiteral("заметка")) {
    return fileLine(
        {QString::number(n), name, QStringLiteral("2"), actor, QStringLiteral("01.02.2003"), note,
         out, QStringLiteral("05") + sep() + QStringLiteral("06") + sep() + QStringLiteral("07")});
}

struct EditState {
    int editMode;
    bool change;
    bool del;
};

void checkState(TfmCatalog& w, EditState s) {
    QCOMPARE(w.catalog.EditMode, s.editMode);
    QCOMPARE(w.btChange->isEnabled(), s.change);
    QCOMPARE(w.btDel->isEnabled(), s.del);
}

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT
private slots:
    void firstRecordOfAnEmptyCatalog();
    void nameRules();
    void noteFromTheMemoLines_data();
    void noteFromTheMemoLines();
    void wrappedLineCountsAsItsDisplayLines();
    void actorsJoinTheListInOrder();
    void addWhileSelectedCopiesTheFields();
    void clearKeepsGivenToAndDate();
    void readOnlyCatalogKeepsTheFileAndShowsTheError();
    void tooWideOrForeignInputChangesNothing_data();
    void tooWideOrForeignInputChangesNothing();
    void selectionAndEditStates();
    void keysThatDoNotEnableChange();
    void noteOnThreeLinesReadsBackAsOne();
    void changeRules();
    void changeOnTheEntryRowAddsTheRecord();
    void dateGivenUnderOtherSeparators_data();
    void dateGivenUnderOtherSeparators();
    void deleteRules();
    void failedRewriteKeepsMemoryChangedAndTheOldFile();
    void incompleteDateGivenIsRefusedByAddAndChange();
    void wheelOverAFieldWithoutTheFocusChangesNothing();
};

void RecordsTest::firstRecordOfAnEmptyCatalog() {
    MainWindowHarness h;
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    typeText(w.edOut, QStringLiteral("Пете"));
    w.edDatOut->home(false);
    typeText(w.edDatOut, QStringLiteral("010224"));
    typeText(w.edName, QStringLiteral("Лунный маяк"));
    pressKey(w.edName, Qt::Key_Return);
    QCOMPARE(h.rowCount(), 3);
    QCOMPARE(h.filmCell(1, 0), QStringLiteral(" 1"));
    QCOMPARE(h.filmCell(1, 1), QStringLiteral(" Лунный маяк"));
    const std::string expected = fileLine({"1",
                                           QStringLiteral("Лунный маяк"),
                                           "1",
                                           {},
                                           regional::todayDateText(),
                                           {},
                                           QStringLiteral("Пете"),
                                           QStringLiteral("01") + sep() + QStringLiteral("02") +
                                               sep() + QStringLiteral("24")});
    QCOMPARE(h.baseText(), expected);
    QCOMPARE(expected.size(), std::size_t(167));
    QCOMPARE(w.catalog.CurRow, 1);
    // The fields are reset for the next film, the given-to name and the date given too.
    QCOMPARE(w.edName->text(), QString());
    QCOMPARE(w.seKol->text(), QStringLiteral("1"));
    QCOMPARE(w.edOut->text(), QString());
    QCOMPARE(w.edDatOut->maskedText(), untouchedDate());
    QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.edName));
    checkState(w, {0, false, false});
}

void RecordsTest::nameRules() {
    MainWindowHarness h;
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    // An empty name only shows the message.
    typeText(w.edOut, QStringLiteral("Пете"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts,
             QStringList{QStringLiteral("Введите хоть какое-нибудь название фильма")});
    QCOMPARE(h.rowCount(), 2);
    QCOMPARE(h.baseText(), std::string());
    QCOMPARE(w.edOut->text(), QStringLiteral("Пете"));
    QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.edName));

    // A name of spaces is a name, stored with its spaces (the file trims it on reading).
    typeText(w.edName, QStringLiteral("   "));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts.size(), 1);
    QCOMPARE(h.filmCell(1, 1), QStringLiteral("    "));
    QCOMPARE(h.baseText().substr(4, 35), std::string(35, ' '));
}

void RecordsTest::noteFromTheMemoLines_data() {
    QTest::addColumn<QStringList>("typedLines");
    QTest::addColumn<QString>("note");
    QTest::newRow("two lines") << QStringList{"ab", "cd"} << "ab cd ";
    QTest::newRow("an empty last line does not count") << QStringList{"ab", "cd", ""} << "ab cd ";
    QTest::newRow("an empty middle line adds a space") << QStringList{"ab", "", "cd"} << "ab  cd ";
    QTest::newRow("empty memo") << QStringList{} << "";
}

void RecordsTest::noteFromTheMemoLines() {
    QFETCH(QStringList, typedLines);
    QFETCH(QString, note);
    MainWindowHarness h;
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    typeText(w.edName, QStringLiteral("Фильм"));
    for (int i = 0; i < typedLines.size(); ++i) {
        if (i > 0)
            pressKey(w.mmText, Qt::Key_Return);
        typeText(w.mmText, typedLines[i]);
    }
    testsupport::clickButton(w.btAdd);
    QCOMPARE(regional::fromCp1251(w.catalog.records.row(1).Text), note);
    const std::string text = h.baseText().substr(87, 50);
    QCOMPARE(text, std::string(50 - note.size(), ' ') + note.toStdString());
}

void RecordsTest::wrappedLineCountsAsItsDisplayLines() {
    MainWindowHarness h;
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    typeText(w.edName, QStringLiteral("Фильм"));
    // One typed line, too long for the memo's width: it shows as several lines.
    const QString typed = QString(20, QChar(u'Ж')) + QString(20, QChar(u'ш'));
    typeText(w.mmText, typed);
    const QStringList lines = w.mmText->displayLines();
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join('|')));
    QCOMPARE(lines.join(QString()), typed);
    testsupport::clickButton(w.btAdd);
    // Each display line followed by one space.
    QCOMPARE(regional::fromCp1251(w.catalog.records.row(1).Text),
             lines.join(QLatin1Char(' ')) + QLatin1Char(' '));
}

void RecordsTest::actorsJoinTheListInOrder() {
    MainWindowHarness h;
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const int presets = w.edRol->count();
    // Typed, an actor that the list does not hold is added at its sorted place.
    typeText(w.edName, QStringLiteral("Фильм"));
    w.edRol->setEditText(QStringLiteral("Борис Андреев"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(w.edRol->count(), presets + 1);
    const int at = w.edRol->findText(QStringLiteral("Борис Андреев"));
    QVERIFY(at > 0);
    QVERIFY(w.edRol->itemText(at - 1).localeAwareCompare(QStringLiteral("Борис Андреев")) < 0);
    QVERIFY(w.edRol->itemText(at + 1).localeAwareCompare(QStringLiteral("Борис Андреев")) > 0);
    QCOMPARE(w.edRol->currentText(), QString());

    // Known actors are not added twice; a different letter case is a different actor.
    for (const QString& actor : {QStringLiteral("Борис Андреев"), QStringLiteral("Юрий Никулин")}) {
        typeText(w.edName, QStringLiteral("Ещё"));
        w.edRol->setEditText(actor);
        testsupport::clickButton(w.btAdd);
    }
    QCOMPARE(w.edRol->count(), presets + 1);
    typeText(w.edName, QStringLiteral("Ещё"));
    w.edRol->setEditText(QStringLiteral("юрий никулин"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(w.edRol->count(), presets + 2);
    QCOMPARE(h.rowCount(), 6);
}

void RecordsTest::addWhileSelectedCopiesTheFields() {
    MainWindowHarness h(
        record(1, QStringLiteral("Старый"), QStringLiteral("Актёр"), QStringLiteral("Васе")));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    h.clickFilmRow(1);
    checkState(w, {1, false, true});
    w.edName->setFocus();
    pressKey(w.edName, Qt::Key_Return); // Add, with the fields as shown
    QCOMPARE(h.rowCount(), 4);
    const std::string lines = h.baseText();
    // The note, shown and not edited, is copied as the note's format has it: its line
    // followed by a space.
    QCOMPARE(lines.substr(167), record(2, QStringLiteral("Старый"), QStringLiteral("Актёр"),
                                       QStringLiteral("Васе"), QStringLiteral("заметка ")));
    QCOMPARE(lines.substr(0, 167),
             record(1, QStringLiteral("Старый"), QStringLiteral("Актёр"), QStringLiteral("Васе")));
    // Add leaves the current row and Delete on it; the fields no longer show that record,
    // so Change waits for the next selection.
    checkState(w, {0, false, true});
    QCOMPARE(w.sgTabl->currentRow(), 1);

    // A click in the name field first sets today's date and a count of 1.
    h.clickFilmRow(1);
    QTest::mouseClick(w.edName, Qt::LeftButton);
    QCOMPARE(w.edDate->text(), regional::todayDateText());
    QCOMPARE(w.seKol->text(), QStringLiteral("1"));
}

void RecordsTest::clearKeepsGivenToAndDate() {
    MainWindowHarness h(
        record(1, QStringLiteral("Старый"), QStringLiteral("Актёр"), QStringLiteral("Васе")));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    h.clickFilmRow(1);
    typeText(w.edName, QStringLiteral("x")); // Modified
    testsupport::clickButton(w.Button1);
    checkState(w, {0, true, false}); // Cleared with Change enabled
    QCOMPARE(w.edName->text(), QString());
    QCOMPARE(w.edRol->currentText(), QString());
    QCOMPARE(w.mmText->toPlainText(), QString());
    QCOMPARE(w.seKol->text(), QStringLiteral("1"));
    QCOMPARE(w.edDate->text(), regional::todayDateText());
    QCOMPARE(w.edOut->text(), QStringLiteral("Васе"));
    const QString given =
        QStringLiteral("05") + sep() + QStringLiteral("06") + sep() + QStringLiteral("07");
    QCOMPARE(w.edDatOut->maskedText(), given);

    // An Add after Clear carries them into the new record.
    typeText(w.edName, QStringLiteral("Новый"));
    testsupport::clickButton(w.btAdd);
    const catalog::Record& added = w.catalog.records.row(2);
    QCOMPARE(regional::fromCp1251(added.Out), QStringLiteral("Васе"));
    QCOMPARE(regional::fromCp1251(added.DatOut), given);
}

void RecordsTest::readOnlyCatalogKeepsTheFileAndShowsTheError() {
    const std::string original = record(1, QStringLiteral("Первый"));
    MainWindowHarness h(original);
    QVERIFY(h.start());
    ::chmod(h.basePath().c_str(), 0444);
    TfmCatalog& w = *h.window;
    typeText(w.edName, QStringLiteral("Второй"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts, QStringList{QStringLiteral("File access denied.")});
    QVERIFY(h.messages.critical[0]);
    QCOMPARE(h.messages.titles[0], regional::applicationTitle());
    // Memory holds the record; the file is as it was; the fields keep their text.
    QCOMPARE(h.rowCount(), 4);
    QCOMPARE(h.filmCell(2, 1), QStringLiteral(" Второй"));
    QCOMPARE(h.baseText(), original);
    QCOMPARE(w.edName->text(), QStringLiteral("Второй"));
    QCOMPARE(testsupport::listFolder(h.dir.path()), std::string("base.txt"));
}

void RecordsTest::tooWideOrForeignInputChangesNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("name of 36") << "edName" << QString(36, QLatin1Char('x'))
                                << "«Название фильма» не более 35";
    QTest::newRow("actor of 36") << "edRol" << QString(36, QLatin1Char('y'))
                                 << "«В главной роли» не более 35";
    QTest::newRow("note of 51 with its space")
        << "mmText" << QString(50, QLatin1Char('z')) << "«Примечание» не более 50";
    QTest::newRow("given to of 21")
        << "edOut" << QString(21, QLatin1Char('w')) << "«Отдал (кому)» не более 20";
    QTest::newRow("count of 4") << "seKol" << QStringLiteral("1234")
                                << "«Количество дисков» не более 3";
    QTest::newRow("name in Greek")
        << "edName" << QStringLiteral("Ωμέγα") << "«Название фильма» есть символы";
    QTest::newRow("note with an emoji")
        << "mmText" << QStringLiteral("ok \U0001F600") << "«Примечание» есть символы";
}

void RecordsTest::tooWideOrForeignInputChangesNothing() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, named);
    const std::string original = record(1, QStringLiteral("Первый"));
    MainWindowHarness h(original);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const int actors = w.edRol->count();
    // The value arrives as a paste would bring it, whole.
    const auto putValue = [&] {
        if (field == "edName")
            w.edName->setText(text);
        else if (field == "edRol")
            w.edRol->setEditText(text);
        else if (field == "mmText") {
            w.mmText->selectAll();
            w.mmText->insertPlainText(text);
        }
        else if (field == "edOut")
            w.edOut->setText(text);
        else if (field == "seKol")
            w.seKol->setText(text);
    };
    if (field != "edName")
        typeText(w.edName, QStringLiteral("Фильм"));
    putValue();

    for (bool change : {false, true}) {
        if (change) {
            h.clickFilmRow(1);
            typeText(w.edName, QStringLiteral("x"));
            putValue();
            testsupport::clickButton(w.btChange);
            QVERIFY(w.btChange->isEnabled()); // nothing stored: Change can be tried again
        } else {
            testsupport::clickButton(w.btAdd);
        }
        QCOMPARE(h.messages.texts.size(), change ? 2 : 1);
        QVERIFY2(h.messages.texts.back().contains(named), qPrintable(h.messages.texts.back()));
        QVERIFY(!h.messages.critical.back());
        QCOMPARE(h.rowCount(), 3);
        QCOMPARE(h.filmCell(1, 1), QStringLiteral(" Первый"));
        QCOMPARE(w.edRol->count(), actors);
        QCOMPARE(h.baseText(), original);
    }
}

void RecordsTest::selectionAndEditStates() {
    MainWindowHarness h(record(1, QStringLiteral("Первый")) + record(2, QStringLiteral("Второй")));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    checkState(w, {0, false, false}); // Idle

    // Presses on the header or on the number column do nothing.
    QTest::mouseClick(w.sgTabl->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(100, 5));
    h.clickFilmRow(2, 0);
    checkState(w, {0, false, false});
    QCOMPARE(w.edName->text(), QString());

    h.clickFilmRow(2); // Selected
    checkState(w, {1, false, true});
    QCOMPARE(w.edName->text(), QStringLiteral("Второй"));
    QCOMPARE(w.seKol->text(), QStringLiteral("2"));
    QCOMPARE(w.edDate->text(), QStringLiteral("01.02.2003"));
    QCOMPARE(w.mmText->toPlainText(), QStringLiteral("заметка"));
    QCOMPARE(w.edDatOut->maskedText(),
             QStringLiteral("05") + sep() + QStringLiteral("06") + sep() + QStringLiteral("07"));

    typeText(w.mmText, QStringLiteral("!")); // Modified
    checkState(w, {1, true, true});
    typeText(w.edOut, QStringLiteral("?")); // stays Modified
    checkState(w, {1, true, true});

    // Reselecting the current row reloads the fields and disables Change.
    h.clickFilmRow(2);
    checkState(w, {1, false, true});
    QCOMPARE(w.mmText->toPlainText(), QStringLiteral("заметка"));

    // Keys move the selection; Up on row 1 runs nothing.
    w.sgTabl->setFocus();
    pressKey(w.sgTabl, Qt::Key_Up);
    QCOMPARE(w.edName->text(), QStringLiteral("Первый"));
    w.edName->end(false); // the caret as a click after the text leaves it
    typeText(w.edName, QStringLiteral("x"));
    w.sgTabl->setFocus();
    pressKey(w.sgTabl, Qt::Key_Up);
    checkState(w, {1, true, true});
    QCOMPARE(w.edName->text(), QStringLiteral("Первыйx"));

    // The entry row can be selected: every field empty, the mask empty.
    pressKey(w.sgTabl, Qt::Key_End, Qt::ControlModifier);
    checkState(w, {1, false, true});
    QCOMPARE(w.edName->text(), QString());
    QCOMPARE(w.seKol->text(), QString());
    QCOMPARE(w.edDatOut->maskedText(), untouchedDate());

    // Backspace in an empty name field counts as typing.
    pressKey(w.edName, Qt::Key_Backspace);
    checkState(w, {1, true, true});

    // Clear: Modified becomes Cleared with Change enabled; a selection brings Selected.
    testsupport::clickButton(w.Button1);
    checkState(w, {0, true, false});
    typeText(w.edName, QStringLiteral("y")); // no state change in that state
    checkState(w, {0, true, false});
    h.clickFilmRow(1);
    checkState(w, {1, false, true});
    testsupport::clickButton(w.Button1); // Selected becomes Idle
    checkState(w, {0, false, false});
    typeText(w.edName, QStringLiteral("z"));
    checkState(w, {0, false, false});
}

void RecordsTest::keysThatDoNotEnableChange() {
    MainWindowHarness h(record(1, QStringLiteral("Первый"), QStringLiteral("Юрий Никулин")));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    h.clickFilmRow(1);
    // The spin buttons, a pick from the combo's list, keys without a character and keys in
    // the read-only date field leave Change disabled.
    w.seKol->stepBy(1);
    QCOMPARE(w.seKol->text(), QStringLiteral("3"));
    pressKey(w.seKol, Qt::Key_Up);
    w.edRol->setCurrentIndex(3);
    pressKey(w.edName, Qt::Key_Delete);
    pressKey(w.edName, Qt::Key_Left);
    typeText(w.edDate, QStringLiteral("5"));
    QCOMPARE(w.edDate->text(), QStringLiteral("01.02.2003"));
    typeText(w.seKol, QStringLiteral("q")); // refused by the field
    QVERIFY(!w.btChange->isEnabled());
    typeText(w.seKol, QStringLiteral("4"));
    QVERIFY(w.btChange->isEnabled());
}

void RecordsTest::noteOnThreeLinesReadsBackAsOne() {
    MainWindowHarness h(record(1, QStringLiteral("Первый")));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    h.clickFilmRow(1);
    w.mmText->clear();
    typeText(w.mmText, QStringLiteral("раз"));
    pressKey(w.mmText, Qt::Key_Return);
    typeText(w.mmText, QStringLiteral("два"));
    pressKey(w.mmText, Qt::Key_Return);
    typeText(w.mmText, QStringLiteral("три"));
    testsupport::clickButton(w.btChange);
    QCOMPARE(w.mmText->toPlainText(), QStringLiteral("раз\nдва\nтри")); // fields stay as typed
    h.clickFilmRow(1);
    QCOMPARE(w.mmText->toPlainText(), QStringLiteral("раз два три "));
    QCOMPARE(h.baseText().substr(87, 50),
             std::string(38, ' ') + regional::toCp1251(QStringLiteral("раз два три ")));
}

void RecordsTest::changeRules() {
    MainWindowHarness h(record(1, QStringLiteral("Первый")) + record(2, QStringLiteral("Второй")) +
                        record(3, QStringLiteral("Третий")));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;

    // Click, click in the name field, one letter, Change: count 1 and today's date stored.
    h.clickFilmRow(2);
    QTest::mouseClick(w.edName, Qt::LeftButton);
    w.edName->end(false);
    typeText(w.edName, QStringLiteral("!"));
    testsupport::clickButton(w.btChange);
    checkState(w, {1, false, true});
    QCOMPARE(h.filmCell(2, 1), QStringLiteral(" Второй!"));
    const std::string afterFirst = h.baseText();
    QCOMPARE(afterFirst.substr(167, 167),
             fileLine({"2",
                       QStringLiteral("Второй!"),
                       "1",
                       {},
                       regional::todayDateText(),
                       QStringLiteral("заметка "), // not edited: its line and a space
                       {},
                       QStringLiteral("05") + sep() + QStringLiteral("06") + sep() +
                           QStringLiteral("07")}));
    // Change keeps the actor list as it was.
    const int actors = w.edRol->count();

    // Change with an empty name stores it; the film list shows the leading space only.
    h.clickFilmRow(3);
    w.edName->clear();
    pressKey(w.edName, Qt::Key_Backspace);
    w.edRol->setEditText(QStringLiteral("Неизвестный"));
    testsupport::clickButton(w.btChange);
    QCOMPARE(h.filmCell(3, 1), QStringLiteral(" "));
    QCOMPARE(w.catalog.records.row(3).Name, std::string());
    QCOMPARE(w.edRol->count(), actors);

    // Cleared with Change enabled: the current row gets the cleared fields; then Idle.
    h.clickFilmRow(1);
    typeText(w.edOut, QStringLiteral("Кому"));
    testsupport::clickButton(w.Button1);
    testsupport::clickButton(w.btChange);
    checkState(w, {0, false, false});
    const catalog::Record& cleared = w.catalog.records.row(1);
    QCOMPARE(cleared.Name, std::string());
    QCOMPARE(cleared.Kol, std::string("1"));
    QCOMPARE(regional::fromCp1251(cleared.Date), regional::todayDateText());
    QCOMPARE(regional::fromCp1251(cleared.Out), QStringLiteral("Кому"));
    QCOMPARE(h.baseText().substr(0, 167), catalog::catalogLine(cleared) + "\r\n");

    // After an Add the fields show no record of the list: neither Change nor a letter
    // typed then can write them into the still-current row.
    h.clickFilmRow(2);
    w.edName->end(false);                    // the caret as a click after the text leaves it
    typeText(w.edName, QStringLiteral("x")); // Modified
    typeText(w.edName, QStringLiteral("Y"));
    testsupport::clickButton(w.btAdd); // adds "Второй!xY" as record 4
    QCOMPARE(h.rowCount(), 6);
    checkState(w, {0, false, true});
    typeText(w.edName, QStringLiteral("Z"));
    checkState(w, {0, false, true});
    testsupport::clickButton(w.btChange);
    QCOMPARE(h.filmCell(2, 1), QStringLiteral(" Второй!"));
    QCOMPARE(h.filmCell(4, 1), QStringLiteral(" Второй!xY"));
    QCOMPARE(h.baseText().size(), std::size_t(4 * 167));
    QCOMPARE(h.baseText().substr(167, 167),
             catalog::catalogLine(w.catalog.records.row(2)) + "\r\n");
    // The next selection makes Change possible again.
    h.clickFilmRow(2);
    typeText(w.edName, QStringLiteral("Z"));
    checkState(w, {1, true, true});
}

void RecordsTest::changeOnTheEntryRowAddsTheRecord() {
    MainWindowHarness h(record(1, QStringLiteral("Первый")));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    w.sgTabl->setFocus();
    pressKey(w.sgTabl, Qt::Key_End, Qt::ControlModifier); // the entry row
    QCOMPARE(w.sgTabl->currentRow(), 2);
    typeText(w.edName, QStringLiteral("Новый"));
    QVERIFY(w.btChange->isEnabled());
    testsupport::clickButton(w.btChange);
    QCOMPARE(h.rowCount(), 4);
    QCOMPARE(h.filmCell(2, 1), QStringLiteral(" Новый"));
    QCOMPARE(h.filmCell(3, 1), QString()); // the entry row is empty again
    QCOMPARE(w.catalog.records.row(3), catalog::Record{});
    QCOMPARE(h.baseText().size(), std::size_t(2 * 167));
    QCOMPARE(w.edName->text(), QString());

    // The name check holds there too. (The current row stayed where it was, so it now
    // holds the new record: go to the entry row again.)
    QCOMPARE(w.sgTabl->currentRow(), 2);
    w.sgTabl->setFocus();
    pressKey(w.sgTabl, Qt::Key_End, Qt::ControlModifier);
    pressKey(w.edName, Qt::Key_Backspace);
    testsupport::clickButton(w.btChange);
    QCOMPARE(h.messages.texts,
             QStringList{QStringLiteral("Введите хоть какое-нибудь название фильма")});
    QCOMPARE(h.rowCount(), 4);
}

// A catalog written under other regional settings: the date given reads by the separators
// it was stored with, and a Change of another field writes it with the user's, or, where
// the field could not show it, as it was. In the table "|" stands for the user's separator.
void RecordsTest::dateGivenUnderOtherSeparators_data() {
    QTest::addColumn<QString>("stored"); // the eight characters in the file
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("written");
    QTest::newRow("dots") << "02.02.24"
                          << "02|02|24"
                          << "02|02|24";
    QTest::newRow("dots, empty positions") << " 2. 2.24"
                                           << "_2|_2|24"
                                           << " 2| 2|24";
    QTest::newRow("dots, no date") << "  .  .  "
                                   << "__|__|__"
                                   << "  |  |  ";
    QTest::newRow("slashes") << "02/02/24"
                             << "02|02|24"
                             << "02|02|24";
    QTest::newRow("dashes") << "02-02-24"
                            << "02|02|24"
                            << "02|02|24";
    QTest::newRow("no separators") << "  020224"
                                   << "24|__|__"
                                   << "  020224";
    QTest::newRow("garbage") << "2a.b4.c6"
                             << "" // as best it reads
                             << "2a.b4.c6";
}

void RecordsTest::dateGivenUnderOtherSeparators() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    shown.replace(u'|', sep());
    written.replace(u'|', sep());
    const QStringList fields = {"1",
                                QStringLiteral("Фильм"),
                                "2",
                                QStringLiteral("Актёр"),
                                QStringLiteral("01.02.2003"),
                                {},
                                QStringLiteral("Пете"),
                                stored};
    MainWindowHarness h(fileLine(fields));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    h.clickFilmRow(1);
    if (!shown.isEmpty())
        QCOMPARE(w.edDatOut->displayText(), shown);
    w.edName->end(false);
    typeText(w.edName, QStringLiteral("!"));
    testsupport::clickButton(w.btChange);
    QCOMPARE(h.messages.texts, QStringList());
    QStringList expected = fields;
    expected[1] = QStringLiteral("Фильм!");
    expected[7] = written;
    QCOMPARE(h.baseText(), fileLine(expected));
}

void RecordsTest::deleteRules() {
    {
        // The only record: the file becomes zero bytes.
        MainWindowHarness h(record(1, QStringLiteral("Один")));
        QVERIFY(h.start());
        h.clickFilmRow(1);
        testsupport::clickButton(h.window->btDel);
        QCOMPARE(h.rowCount(), 2);
        QCOMPARE(h.baseText(), std::string());
        QCOMPARE(h.window->sgTabl->currentRow(), 1);
    }
    {
        // The last of several: the current row becomes the entry row, and a second click
        // only resets the five fields.
        MainWindowHarness h(record(1, QStringLiteral("Один")) + record(7, QStringLiteral("Два")) +
                            record(3, QStringLiteral("Три"), {}, QStringLiteral("Кому")));
        QVERIFY(h.start());
        TfmCatalog& w = *h.window;
        h.clickFilmRow(3);
        testsupport::clickButton(w.btDel);
        QCOMPARE(h.rowCount(), 4);
        QCOMPARE(w.sgTabl->currentRow(), 3);
        QCOMPARE(h.filmCell(2, 0), QStringLiteral(" 7")); // rows above keep their numbers
        QCOMPARE(h.baseText(),
                 record(1, QStringLiteral("Один")) + record(7, QStringLiteral("Два")));
        QCOMPARE(w.edOut->text(), QStringLiteral("Кому"));
        QCOMPARE(w.edName->text(), QString());
        checkState(w, {0, false, true});
        typeText(w.edName, QStringLiteral("abc"));
        testsupport::clickButton(w.btDel);
        QCOMPARE(h.rowCount(), 4);
        QCOMPARE(w.edName->text(), QString());
        QCOMPARE(h.baseText(),
                 record(1, QStringLiteral("Один")) + record(7, QStringLiteral("Два")));
    }
    {
        // The first of several: renumbered 1, 2, 3 in both grids and the file; two clicks
        // remove two consecutive records.
        MainWindowHarness h(record(1, QStringLiteral("A")) + record(2, QStringLiteral("B")) +
                            record(3, QStringLiteral("C")) + record(4, QStringLiteral("D")) +
                            record(9, QStringLiteral("E")));
        QVERIFY(h.start());
        TfmCatalog& w = *h.window;
        h.clickFilmRow(1);
        testsupport::clickButton(w.btDel);
        QCOMPARE(h.rowCount(), 6);
        QCOMPARE(h.filmCell(1, 0), QStringLiteral(" 1"));
        QCOMPARE(h.filmCell(4, 0), QStringLiteral(" 4"));
        QCOMPARE(w.sgTabl2->model()->index(4, 0).data().toString(), QStringLiteral("4"));
        QCOMPARE(h.baseText(), record(1, QStringLiteral("B")) + record(2, QStringLiteral("C")) +
                                   record(3, QStringLiteral("D")) + record(4, QStringLiteral("E")));
        testsupport::clickButton(w.btDel);
        QCOMPARE(h.baseText(), record(1, QStringLiteral("C")) + record(2, QStringLiteral("D")) +
                                   record(3, QStringLiteral("E")));
        QCOMPARE(w.sgTabl->currentRow(), 1);
        QCOMPARE(w.catalog.records.row(w.catalog.records.entryRow()), catalog::Record{});

        // After Delete the current row holds the record that followed, which the fields
        // do not show: what is typed now cannot be stored into it.
        typeText(w.edName, QStringLiteral("Новое"));
        checkState(w, {0, false, true});
        testsupport::clickButton(w.btChange);
        QCOMPARE(h.filmCell(1, 1), QStringLiteral(" C"));
        QCOMPARE(h.baseText(), record(1, QStringLiteral("C")) + record(2, QStringLiteral("D")) +
                                   record(3, QStringLiteral("E")));
    }
}

void RecordsTest::failedRewriteKeepsMemoryChangedAndTheOldFile() {
    const std::string original = record(1, QStringLiteral("A")) + record(2, QStringLiteral("B"));
    MainWindowHarness h(original);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    // The file loses its write permission: every rewrite fails with code 5.
    ::chmod(h.basePath().c_str(), 0444);

    h.clickFilmRow(1);
    w.edName->end(false); // the caret as a click after the text leaves it
    typeText(w.edName, QStringLiteral("!"));
    testsupport::clickButton(w.btChange);
    QCOMPARE(h.messages.texts.value(0), QStringLiteral("File access denied."));
    QCOMPARE(h.filmCell(1, 1), QStringLiteral(" A!"));
    QVERIFY(!w.btChange->isEnabled());

    testsupport::clickButton(w.btDel);
    QCOMPARE(h.messages.texts.value(1), QStringLiteral("File access denied."));
    QCOMPARE(h.rowCount(), 3);
    QCOMPARE(h.filmCell(1, 1), QStringLiteral(" B"));
    QCOMPARE(w.edName->text(), QStringLiteral("A!")); // the handler stopped before the resets

    QCOMPARE(h.baseText(), original);
    QCOMPARE(testsupport::listFolder(h.dir.path()), std::string("base.txt"));

    // Once the file may be written again, the next operation stores everything.
    ::chmod(h.basePath().c_str(), 0644);
    typeText(w.edName, QStringLiteral("C"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.baseText().size(), std::size_t(2 * 167));
    QCOMPARE(h.messages.texts.size(), 2);
}

// Enter in the date-given field adds without leaving it, and Change can be clicked with
// the focus still there (as a screen reader's "press" does): both check the date first,
// as leaving the field does. An emptied date is no date, and is stored as untouched.
void RecordsTest::incompleteDateGivenIsRefusedByAddAndChange() {
    const QString inputError =
        QStringLiteral("Invalid input value.  Use escape key to abandon changes.");
    const std::string original = record(1, QStringLiteral("Первый"));
    MainWindowHarness h(original);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    guitest::type(w.edName, QStringLiteral("Новый"));
    w.edDatOut->setFocus();
    QTRY_VERIFY(w.edDatOut->hasFocus());
    w.edDatOut->home(false);
    guitest::type(w.edDatOut, QStringLiteral("07"));
    guitest::key(w.edDatOut, Qt::Key_Return);
    QTRY_COMPARE(h.messages.texts, QStringList{inputError});
    QCOMPARE(h.rowCount(), 3);
    QCOMPARE(h.baseText(), original);
    // Where the focus goes back once the box is gone.
    QCOMPARE(w.focusWidget(), w.edDatOut);

    // Emptied, the date may be given: Enter adds the film with no date given.
    QVERIFY(guitest::showActive(&w));
    guitest::key(w.edDatOut, Qt::Key_Backspace);
    guitest::key(w.edDatOut, Qt::Key_Backspace);
    guitest::key(w.edDatOut, Qt::Key_Return);
    QCOMPARE(h.rowCount(), 4);
    QCOMPARE(h.baseText().substr(167), fileLine({"2",
                                                 QStringLiteral("Новый"),
                                                 "1",
                                                 {},
                                                 regional::todayDateText(),
                                                 {},
                                                 {},
                                                 untouchedDate()}));
    QCOMPARE(h.messages.texts.size(), 1);

    // Change, with a year digit taken from the date given.
    QVERIFY(guitest::showActive(&w));
    h.clickFilmRow(1);
    w.edDatOut->setFocus();
    QTRY_VERIFY(w.edDatOut->hasFocus());
    w.edDatOut->end(false);
    guitest::key(w.edDatOut, Qt::Key_Backspace);
    QVERIFY(w.btChange->isEnabled());
    const std::string stored = h.baseText();
    w.btChange->click();
    QTRY_COMPARE(h.messages.texts.size(), 2);
    QCOMPARE(h.messages.texts.back(), inputError);
    QCOMPARE(h.baseText(), stored);
    QCOMPARE(w.focusWidget(), w.edDatOut);
}

// The wheel acts only on the control that has the focus: over another field it neither
// changes it unseen (with a record selected Change would stay disabled) nor takes the
// focus from the date given, whose check would then fire.
void RecordsTest::wheelOverAFieldWithoutTheFocusChangesNothing() {
    MainWindowHarness h(record(1, QStringLiteral("Первый"), QStringLiteral("Юрий Никулин")));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    h.clickFilmRow(1);
    checkState(w, {1, false, true});
    for (QWidget* focused : std::initializer_list<QWidget*>{w.edName, w.edDatOut}) {
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());
        if (focused == w.edDatOut) {
            w.edDatOut->home(false);
            guitest::type(w.edDatOut, QStringLiteral("1")); // a day alone: may not be left
        }
        for (int notches : {1, -1}) {
            guitest::wheelAt(w.edRol, w.edRol->rect().center(), notches);
            guitest::wheelAt(w.seKol, w.seKol->rect().center(), notches);
            guitest::wheelAt(w.mmText->viewport(), w.mmText->viewport()->rect().center(), notches);
        }
        QVERIFY(guitest::settle());
        QVERIFY(focused->hasFocus());
        QCOMPARE(w.edRol->currentText(), QStringLiteral("Юрий Никулин"));
        QCOMPARE(w.seKol->text(), QStringLiteral("2"));
        QCOMPARE(h.messages.texts, QStringList());
    }
    QCOMPARE(w.btChange->isEnabled(), true); // the typed day, not the wheel
}

BRELVO_GUI_TEST_MAIN(RecordsTest)
#include "records_locale_test.moc"
