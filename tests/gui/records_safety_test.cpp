// What the user keeps is never lost or damaged: text pasted with line breaks, another copy
// of the program on the same folder, a note that wraps, a pipe in place of the catalog and
// a refused Change, through the real main window and base.txt on disk.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <sys/stat.h>

#include "controls/actorcombo.h"
#include "controls/filmgrid.h"
#include "controls/memo.h"
#include "forms/catalogmessages.h"
#include "mainwindow_harness.h"
#include "platform/cp1251.h"
#include "process.h"
#include "samples.h"

using testsupport::MainWindowHarness;
using testsupport::pressKey;
using testsupport::typeText;

namespace {

std::string line(int n, const QString& name, const QString& note = {}) {
    return testsupport::catalogLineOf({QString::number(n),
                                       name,
                                       QStringLiteral("1"),
                                       {},
                                       QStringLiteral("01.02.2003"),
                                       note,
                                       {},
                                       QStringLiteral(".  .")});
}

// Every line of the file is one record: 165 characters and CR LF, nothing else.
bool allLinesWhole(const std::string& file) {
    if (file.size() % 167 != 0)
        return false;
    for (std::size_t at = 0; at < file.size(); at += 167) {
        const std::string_view one(file.data() + at, 167);
        if (one.substr(0, 165).find_first_of("\r\n") != std::string_view::npos ||
            one.substr(165) != "\r\n")
            return false;
    }
    return true;
}

void paste(QWidget* field, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class RecordsSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void pastedTextKeepsItsFirstLine_data();
    void pastedTextKeepsItsFirstLine();
    void anotherCopysChangeIsNotOverwritten();
    void aSecondCopyStartingWithoutAFileReadsWhatTheFirstStored();
    void aNoteLeftAsItWasKeepsItsBytes_data();
    void aNoteLeftAsItWasKeepsItsBytes();
    void aPipeInPlaceOfTheCatalogIsRefusedAtOnce();
    void aRefusedChangeOnTheEntryRowKeepsChangePossible();
    void aNameWithAVerticalTabOrAFormFeedIsShownAndKeptWhole();
    void aRecordPast9999IsRefusedForWhatItIs();
    void aCatalogInUtf8IsShownAndSavedInWindows1251();
    void aCatalogWithTextAfterItsEndRefusesSavesBeforeAnythingChanges();
    void aLineBreakInsideALineOfACrLfCatalogKeepsItsRecordWholeAndRefusesSaves();
    void aNameOfCapitalsAndMarksIsSavedAndReadBackAsTyped();
};

void RecordsSafetyTest::pastedTextKeepsItsFirstLine_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("shown");
    for (const char* field : {"edName", "edRol", "edOut"}) {
        const QByteArray f(field);
        QTest::newRow(f + ", two lines") << field << QStringLiteral("Первая\nвторая") << "abПервая";
        QTest::newRow(f + ", a title ending in CR LF")
            << field << QStringLiteral("Солярис\r\n") << "abСолярис";
        QTest::newRow(f + ", a break first") << field << QStringLiteral("\nничего") << "ab";
        QTest::newRow(f + ", a paragraph separator")
            << field << QStringLiteral("a\u2029b") << "aba";
        // No break in a catalog line: it stays, as in a stored record.
        QTest::newRow(f + ", a vertical tab and a form feed")
            << field << QStringLiteral("a\vb\fc") << "aba\vb\fc";
    }
}

void RecordsSafetyTest::pastedTextKeepsItsFirstLine() {
    QFETCH(QString, field);
    QFETCH(QString, clipboard);
    QFETCH(QString, shown);
    MainWindowHarness h(line(1, QStringLiteral("Первый")));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QLineEdit* edit = field == "edName"  ? w.edName
                      : field == "edRol" ? w.edRol->lineEdit()
                                         : w.edOut;
    if (field != "edName")
        typeText(w.edName, QStringLiteral("Фильм"));
    edit->setFocus();
    typeText(edit, QStringLiteral("ab"));
    paste(edit, clipboard);
    QCOMPARE(edit->text(), shown);
    // Pasted between two letters, the rest of the field stays after it.
    edit->setCursorPosition(1);
    paste(edit, clipboard);
    QCOMPARE(edit->text(), shown.left(1) + shown.mid(2) + shown.mid(1));

    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts, QStringList());
    QVERIFY(allLinesWhole(h.baseText()));
    QCOMPARE(h.baseText().size(), std::size_t(2 * 167));
}

void RecordsSafetyTest::anotherCopysChangeIsNotOverwritten() {
    MainWindowHarness h(line(1, QStringLiteral("Первый")) + line(2, QStringLiteral("Второй")));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;

    // Another copy, in a process of its own, rewrites the catalog after this one read it.
    const std::string tool = testsupport::rewriteToolPath();
    if (tool.empty())
        QSKIP("BRELVO_REWRITE_TOOL is not set (run through ctest)");
    QCOMPARE(testsupport::runProgram({tool, h.dir.path(), "3"}).exitCode, 0);
    const std::string theirs = h.baseText();
    QCOMPARE(theirs, testsupport::catalogBytes(testsupport::fullWidthRecords(3)));

    const QString changed =
        catalogmessages::refusal(testsupport::refusalOf(catalog::Refusal::Kind::Changed));
    typeText(w.edName, QStringLiteral("Третий"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts, QStringList{changed});
    QVERIFY(!h.messages.critical.back());
    QCOMPARE(h.rowCount(), 4);
    QCOMPARE(w.edName->text(), QStringLiteral("Третий")); // nothing typed is lost

    h.clickFilmRow(1);
    typeText(w.edName, QStringLiteral("!"));
    testsupport::clickButton(w.btChange);
    QCOMPARE(h.messages.texts.size(), 2);
    QCOMPARE(h.messages.texts.back(), changed);
    QCOMPARE(h.filmCell(1, 1), QStringLiteral(" Первый"));

    testsupport::clickButton(w.btDel);
    QCOMPARE(h.messages.texts.size(), 3);
    QCOMPARE(h.messages.texts.back(), changed);
    QCOMPARE(h.rowCount(), 4);
    QCOMPARE(h.baseText(), theirs);
}

void RecordsSafetyTest::aSecondCopyStartingWithoutAFileReadsWhatTheFirstStored() {
    MainWindowHarness h(std::nullopt);
    const std::string first = line(1, QStringLiteral("Первый")) + line(2, QStringLiteral("Второй"));
    // While this copy says that there is no file, the first copy makes it and adds records.
    h.messages.whileOpen = [&] { testsupport::writeFile(h.basePath(), first); };
    QVERIFY(h.start());
    QTRY_COMPARE(h.rowCount(), 4);
    QCOMPARE(h.messages.texts.size(), 1);
    QCOMPARE(h.filmCell(2, 1), QStringLiteral(" Второй"));
    QCOMPARE(h.baseText(), first);
    // And goes on as a copy that read the file.
    typeText(h.window->edName, QStringLiteral("Третий"));
    testsupport::clickButton(h.window->btAdd);
    QCOMPARE(h.baseText().substr(0, first.size()), first);
    QCOMPARE(h.baseText().size(), std::size_t(3 * 167));
}

void RecordsSafetyTest::aNoteLeftAsItWasKeepsItsBytes_data() {
    // The note as the file holds it, written by this program: each line followed by a space.
    QTest::addColumn<QString>("stored");
    // Built again from its display lines it would gain a space at every wrap and at the end.
    QTest::newRow("a note that wraps in the field")
        << QStringLiteral("Режиссёрская версия, два диска, бонусы на втором ");
    // The memo's plain text shows the non-breaking space as a space: compared with the
    // note, it never looked unedited, and gained a space at every Change.
    QTest::newRow("a note with non-breaking spaces")
        << QStringLiteral("Цена\u00A0350\u00A0руб., 2\u00A0диска ");
    QTest::newRow("fifty characters, no room for the space") << QString(50, QChar(u'ж'));
    QTest::newRow("no note") << QString();
}

void RecordsSafetyTest::aNoteLeftAsItWasKeepsItsBytes() {
    QFETCH(QString, stored);
    const std::string original = line(1, QStringLiteral("Фильм"), stored);
    const std::string noteBytes = original.substr(87, 50);
    MainWindowHarness h(original);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    // Changes of another field, each after a selection of the record or straight after
    // the Change before (the fields stay as they were stored).
    for (int i = 0; i < 6; ++i) {
        if (i % 2 == 0)
            h.clickFilmRow(1);
        w.edName->end(false);
        typeText(w.edName, QStringLiteral("!"));
        testsupport::clickButton(w.btChange);
        QCOMPARE(h.messages.texts, QStringList());
        QCOMPARE(h.baseText().substr(87, 50), noteBytes);
    }
    // Nothing else moved either, from the count to the given-to name.
    const std::string now = h.baseText();
    QCOMPARE(regional::fromCp1251(catalog::readCatalogLine(now).Name),
             QStringLiteral("Фильм!!!!!!"));
    QCOMPARE(now.substr(39, 118), original.substr(39, 118));
}

void RecordsSafetyTest::aPipeInPlaceOfTheCatalogIsRefusedAtOnce() {
    MainWindowHarness h(std::nullopt);
    QCOMPARE(::mkfifo(h.basePath().c_str(), 0644), 0);
    QVERIFY(h.start());
    QTRY_COMPARE(h.messages.texts.size(), 1);
    QCOMPARE(h.messages.texts[0], QStringLiteral("File access denied."));
    QVERIFY(h.messages.critical[0]);
    QCOMPARE(h.rowCount(), 2);

    // The program goes on; nothing is written over what it could not read.
    typeText(h.window->edName, QStringLiteral("Фильм"));
    testsupport::clickButton(h.window->btAdd);
    QCOMPARE(h.messages.texts.size(), 2);
    QCOMPARE(h.messages.texts[1],
             catalogmessages::refusal(testsupport::refusalOf(catalog::Refusal::Kind::Unread)));
    struct stat st {};
    QCOMPARE(::lstat(h.basePath().c_str(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

void RecordsSafetyTest::aRefusedChangeOnTheEntryRowKeepsChangePossible() {
    MainWindowHarness h(testsupport::catalogBytes(testsupport::fullWidthRecords(9999)));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    w.sgTabl->setFocus();
    pressKey(w.sgTabl, Qt::Key_End, Qt::ControlModifier); // the entry row
    typeText(w.edName, QStringLiteral("Десятитысячный"));
    QVERIFY(w.btChange->isEnabled());
    testsupport::clickButton(w.btChange);
    QCOMPARE(h.messages.texts,
             QStringList{QStringLiteral(
                 "Запись не сохранена. В каталоге может быть не более 9999 записей.")});
    QCOMPARE(h.rowCount(), 9999 + 2);
    QVERIFY(w.btChange->isEnabled()); // nothing was stored
    QCOMPARE(w.edName->text(), QStringLiteral("Десятитысячный"));
}

void RecordsSafetyTest::aNameWithAVerticalTabOrAFormFeedIsShownAndKeptWhole() {
    // Only CR and LF break a catalog line: another program may store these bytes in a name.
    const QString name = QStringLiteral("Часть\v1\fи 2");
    const QString actor = QStringLiteral("Актёр\fпервый");
    MainWindowHarness h(testsupport::catalogLineOf({QStringLiteral("1"), name, QStringLiteral("1"),
                                                    actor, QStringLiteral("01.02.2003")}));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    h.clickFilmRow(1);
    QCOMPARE(w.edName->text(), name);
    QCOMPARE(w.edRol->currentText(), actor);
    typeText(w.edOut, QStringLiteral("Ивану"));
    testsupport::clickButton(w.btChange);
    QCOMPARE(h.messages.texts, QStringList());
    const catalog::Record stored = catalog::readCatalogLine(h.baseText());
    QCOMPARE(regional::fromCp1251(stored.Name), name);
    QCOMPARE(regional::fromCp1251(stored.Rol), actor);
    QCOMPARE(regional::fromCp1251(stored.Out), QStringLiteral("Ивану"));
}

void RecordsSafetyTest::aRecordPast9999IsRefusedForWhatItIs() {
    // A catalog of 10,000 lines (edited elsewhere; the numbers repeat): a Change gives the
    // record its row's number, which has five digits there.
    std::string file;
    for (int n = 1; n <= 10000; ++n)
        file += line((n - 1) % catalog::kMaxRecords + 1, QStringLiteral("Фильм %1").arg(n));
    MainWindowHarness h(file);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QCOMPARE(h.rowCount(), 10002);
    w.sgTabl->setFocus();
    pressKey(w.sgTabl, Qt::Key_End, Qt::ControlModifier);
    pressKey(w.sgTabl, Qt::Key_Up);
    QCOMPARE(w.sgTabl->currentRow(), 10000);
    QCOMPARE(w.edName->text(), QStringLiteral("Фильм 10000"));
    w.edName->end(false);
    typeText(w.edName, QStringLiteral("!"));
    testsupport::clickButton(w.btChange);
    QCOMPARE(h.messages.texts.size(), 1);
    const QString said = h.messages.texts[0];
    QCOMPARE(said, QStringLiteral("Запись не сохранена. Номер записи 10000 длиннее четырёх цифр, "
                                  "отведённых для него в файле базы: запись с номером больше "
                                  "9999 не может быть записана в файл."));
    QCOMPARE(h.baseText(), file);
    QCOMPARE(h.filmCell(10000, 1), QStringLiteral(" Фильм 10000"));
}

void RecordsSafetyTest::aCatalogInUtf8IsShownAndSavedInWindows1251() {
    // Saved by Notepad: a byte-order mark and UTF-8, each line 165 characters.
    const std::string first = line(1, QStringLiteral("Первый"));
    const std::string cp1251 = first + line(2, QStringLiteral("Второй"));
    MainWindowHarness h("\xEF\xBB\xBF" + codepage::fromCp1251(cp1251));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QCOMPARE(h.rowCount(), 4);
    QCOMPARE(h.filmCell(1, 0), QStringLiteral(" 1"));
    QCOMPARE(h.filmCell(2, 1), QStringLiteral(" Второй"));
    QCOMPARE(catalog::Record(w.catalog.records.row(1)), catalog::readCatalogLine(first));
    typeText(w.edName, QStringLiteral("Третий"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts, QStringList());
    QCOMPARE(h.baseText().substr(0, cp1251.size()), cp1251);
    QCOMPARE(h.baseText().size(), std::size_t(3 * 167));
}

void RecordsSafetyTest::aCatalogWithTextAfterItsEndRefusesSavesBeforeAnythingChanges() {
    const std::string file =
        line(1, QStringLiteral("Первый")) + "\x1A" + line(2, QStringLiteral("Второй"));
    MainWindowHarness h(file);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QCOMPARE(h.rowCount(), 3);
    typeText(w.edName, QStringLiteral("Третий"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts.size(), 1);
    QVERIFY2(h.messages.texts[0].contains(QStringLiteral("строка 2")),
             qPrintable(h.messages.texts[0]));
    QVERIFY(!h.messages.critical[0]);
    QCOMPARE(h.rowCount(), 3); // nothing added in memory either
    QCOMPARE(w.edName->text(), QStringLiteral("Третий"));
    QCOMPARE(h.baseText(), file);
}

void RecordsSafetyTest::aLineBreakInsideALineOfACrLfCatalogKeepsItsRecordWholeAndRefusesSaves() {
    // Another tool put a CR in record 1's name where a letter was: the line is still 165
    // bytes and CR LF, and every field past the CR is where it belongs.
    std::string first = testsupport::catalogLineOf(
        {QStringLiteral("1"), QStringLiteral("Аль#фа"), QStringLiteral("1"), QStringLiteral("Петя"),
         QStringLiteral("01.02.2003"), QStringLiteral("заметка")});
    first[first.find('#')] = '\r';
    const std::string file = first + line(2, QStringLiteral("Бета"));
    MainWindowHarness h(file);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QCOMPARE(h.rowCount(), 4);
    QCOMPARE(h.filmCell(1, 1), QStringLiteral(" Аль\rфа"));
    QCOMPARE(h.filmCell(2, 1), QStringLiteral(" Бета"));
    h.clickFilmRow(1);
    QCOMPARE(w.edRol->currentText(), QStringLiteral("Петя"));
    typeText(w.edOut, QStringLiteral("Ивану"));
    testsupport::clickButton(w.btChange);
    QCOMPARE(h.messages.texts.size(), 1);
    QVERIFY2(h.messages.texts[0].contains(QStringLiteral("в строке 1 есть ещё одиночный знак CR")),
             qPrintable(h.messages.texts[0]));
    QCOMPARE(h.baseText(), file);
}

void RecordsSafetyTest::aNameOfCapitalsAndMarksIsSavedAndReadBackAsTyped() {
    // In Windows-1251 "ЕЁ" and "В«" are also UTF-8 letters; the file says which it is.
    MainWindowHarness h;
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    typeText(w.edName, QStringLiteral("ЕЁ В«"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts, QStringList());
    QCOMPARE(h.rowCount(), 3);
    MainWindowHarness again(h.baseText());
    QVERIFY(again.start());
    QCOMPARE(again.filmCell(1, 1), QStringLiteral(" ЕЁ В«"));
}

BRELVO_GUI_TEST_MAIN(RecordsSafetyTest)
#include "records_safety_test.moc"
