// Undo and redo in the main window: the menu items and what they say, Ctrl+Z and Ctrl+Y in
// a field and outside it, the current row after each step, and the catalog file byte for
// byte, over a real main window and catalog file driven with keys and the mouse.

#include <QMenu>

#include "controls/actorcombo.h"
#include "controls/filmgrid.h"
#include "controls/maskdateedit.h"
#include "controls/memo.h"
#include "controls/spinedit.h"
#include "forms/catalogmessages.h"
#include "mainwindow_harness.h"
#include "samples.h"

using testsupport::MainWindowHarness;
using testsupport::pressKey;
using testsupport::sixFilms;
using testsupport::typeText;

namespace {

// A key of the main window, pressed where the focus is.
void press(TfmCatalog& w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    if (QApplication::activeWindow() != &w) {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    pressKey(QApplication::focusWidget(), key, mods);
}

// The main window shows row r as a click on it shows it, or (r 0) the entry row current and
// the fields emptied as after a Delete.
void verifyShown(MainWindowHarness& h, int r) {
    TfmCatalog& w = *h.window;
    if (r == 0) {
        QCOMPARE(w.sgTabl->currentRow(), w.catalog.records.entryRow());
        QCOMPARE(w.catalog.EditMode, 0);
        QVERIFY(!w.btChange->isEnabled());
        QCOMPARE(w.edName->text(), QString());
        QCOMPARE(w.seKol->text(), QStringLiteral("1"));
        QCOMPARE(w.mmText->toPlainText(), QString());
        return;
    }
    QCOMPARE(w.sgTabl->currentRow(), r);
    QCOMPARE(w.catalog.EditMode, 1);
    QVERIFY(w.btDel->isEnabled());
    QVERIFY(!w.btChange->isEnabled());
    const catalog::RecordView record = w.catalog.records.row(r);
    QCOMPARE(w.edName->text(), regional::fromCp1251(record.Name));
    QCOMPARE(w.seKol->text(), regional::fromCp1251(record.Kol));
    QCOMPARE(w.edDate->text(), regional::fromCp1251(record.Date));
    QCOMPARE(w.edOut->text(), regional::fromCp1251(record.Out));
    QVERIFY(w.sgTabl->viewport()->rect().contains(w.sgTabl->visualRect(w.sgTabl->currentIndex())));
}

void verifyItems(TfmCatalog& w, const QString& undo, const QString& redo) {
    QCOMPARE(w.UndoItem->text(), undo);
    QCOMPARE(w.UndoItem->isEnabled(), undo != QStringLiteral("&Отменить"));
    QCOMPARE(w.RedoItem->text(), redo);
    QCOMPARE(w.RedoItem->isEnabled(), redo != QStringLiteral("&Повторить"));
}

// The operations a user makes by mistake, as the user makes them.
void operate(MainWindowHarness& h, const QString& op) {
    TfmCatalog& w = *h.window;
    if (op == "add") {
        w.edName->setFocus();
        typeText(w.edName, QStringLiteral("Мимино"));
        testsupport::clickButton(w.btAdd);
    } else if (op == "change") {
        // The click into the name puts "1" into the disk count and today into the date of
        // change, and Change stores both with the corrected name.
        h.clickFilmRow(1);
        QTest::mouseClick(w.edName, Qt::LeftButton);
        typeText(w.edName, QStringLiteral(" 2"));
        testsupport::clickButton(w.btChange);
    } else if (op == "delete") {
        h.clickFilmRow(3);
        testsupport::clickButton(w.btDel);
    } else if (op == "delete twice") {
        // The second click deletes the next film, which the first left selected.
        h.clickFilmRow(3);
        testsupport::clickButton(w.btDel);
        testsupport::clickButton(w.btDel);
    }
}

} // namespace

class UndoRedoTest : public QObject {
    Q_OBJECT
private slots:
    void theItemsAreFirstDisabled();
    void eachStepIsUndoneAndRedone_data();
    void eachStepIsUndoneAndRedone();
    void aFieldUndoesItsOwnTypingFirst_data();
    void aFieldUndoesItsOwnTypingFirst();
    void aProgramFilledFieldLeavesTheKeyToTheMenu();
    void stepsGoBackAsFarAsTheRunWentAndANewStepEndsTheRedo();
    void anotherProgramsChangeStopsTheUndo();
};

void UndoRedoTest::theItemsAreFirstDisabled() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    verifyItems(w, QStringLiteral("&Отменить"), QStringLiteral("&Повторить"));
    QCOMPARE(w.UndoItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(w.RedoItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    // Nothing to undo: the key does nothing, says nothing.
    const std::string before = h.baseText();
    w.sgTabl->setFocus();
    press(w, Qt::Key_Z);
    press(w, Qt::Key_Y);
    QCOMPARE(h.baseText(), before);
    QVERIFY(h.messages.texts.isEmpty());
}

void UndoRedoTest::eachStepIsUndoneAndRedone_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("what");     // the step as the undo item names it
    QTest::addColumn<QString>("redoWhat"); // and the redo item, the film as it reads then
    QTest::addColumn<int>("rowAfterUndo");
    QTest::addColumn<int>("rowAfterRedo");
    QTest::addColumn<QString>("focus");
    QTest::newRow("add") << "add"
                         << "добавление «Мимино»"
                         << "добавление «Мимино»" << 0 << 7 << "list";
    QTest::newRow("change") << "change"
                            << "изменение «Ирония судьбы 2»"
                            << "изменение «Ирония судьбы»" << 1 << 1 << "list";
    QTest::newRow("delete, the keys on a button") << "delete"
                                                  << "удаление «Гараж»"
                                                  << "удаление «Гараж»" << 3 << 0 << "button";
    QTest::newRow("delete, the keys in the name") << "delete"
                                                  << "удаление «Гараж»"
                                                  << "удаление «Гараж»" << 3 << 0 << "name";
}

void UndoRedoTest::eachStepIsUndoneAndRedone() {
    QFETCH(QString, op);
    QFETCH(QString, what);
    QFETCH(QString, redoWhat);
    QFETCH(int, rowAfterUndo);
    QFETCH(int, rowAfterRedo);
    QFETCH(QString, focus);
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const std::string before = h.baseText();
    operate(h, op);
    const std::string after = h.baseText();
    QVERIFY(after != before);
    verifyItems(w, "&Отменить " + what, QStringLiteral("&Повторить"));

    QWidget* where = focus == "list"     ? static_cast<QWidget*>(w.sgTabl)
                     : focus == "button" ? static_cast<QWidget*>(w.btAdd)
                                         : static_cast<QWidget*>(w.edName);
    for (int round = 0; round < 2; ++round) {
        where->setFocus();
        press(w, Qt::Key_Z);
        QVERIFY(h.baseText() == before);
        verifyShown(h, rowAfterUndo);
        verifyItems(w, QStringLiteral("&Отменить"), "&Повторить " + redoWhat);
        where->setFocus();
        press(w, Qt::Key_Y);
        QVERIFY(h.baseText() == after);
        verifyShown(h, rowAfterRedo);
        verifyItems(w, "&Отменить " + what, QStringLiteral("&Повторить"));
    }
    QVERIFY(h.messages.texts.isEmpty());
}

void UndoRedoTest::aFieldUndoesItsOwnTypingFirst_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("the name") << "name"
                              << "ы";
    QTest::newRow("the actor, a combo box") << "actor"
                                            << "ы";
    QTest::newRow("the note, a memo") << "note"
                                      << "ы";
    QTest::newRow("the disk count, a spin box") << "count"
                                                << "7";
    QTest::newRow("the given-to name") << "out"
                                       << "ы";
}

void UndoRedoTest::aFieldUndoesItsOwnTypingFirst() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const std::string before = h.baseText();
    operate(h, "delete");
    const std::string afterDelete = h.baseText();

    h.clickFilmRow(1);
    QWidget* f = field == "name"    ? static_cast<QWidget*>(w.edName)
                 : field == "actor" ? static_cast<QWidget*>(w.edRol)
                 : field == "note"  ? static_cast<QWidget*>(w.mmText)
                 : field == "count" ? static_cast<QWidget*>(w.seKol)
                                    : static_cast<QWidget*>(w.edOut);
    const auto text = [&] {
        return f == w.edRol    ? w.edRol->currentText()
               : f == w.mmText ? w.mmText->toPlainText()
               : f == w.seKol  ? w.seKol->text()
                               : static_cast<QLineEdit*>(f)->text();
    };
    const QString shown = text();
    f->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f);
    pressKey(f, Qt::Key_End);
    typeText(f, typed);
    QVERIFY(text() != shown);

    // The typing goes back, and comes again; the catalog's step stays where it is.
    press(w, Qt::Key_Z);
    QCOMPARE(text(), shown);
    QCOMPARE(w.UndoItem->text(), QStringLiteral("&Отменить удаление «Гараж»"));
    press(w, Qt::Key_Y);
    QCOMPARE(text(), shown + typed);
    QVERIFY(!w.RedoItem->isEnabled());
    press(w, Qt::Key_Z);
    QCOMPARE(text(), shown);
    QVERIFY(h.baseText() == afterDelete);

    // With nothing of its own left to undo, the key is the menu's: the delete goes back.
    press(w, Qt::Key_Z);
    QVERIFY(h.baseText() == before);
    verifyShown(h, 3);
    QCOMPARE(w.RedoItem->text(), QStringLiteral("&Повторить удаление «Гараж»"));
}

void UndoRedoTest::aProgramFilledFieldLeavesTheKeyToTheMenu() {
    // The click into the name sets the count to "1" by itself: Ctrl+Z in the count, which
    // the user never typed in, takes back the Change that stored it.
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const std::string before = h.baseText();
    operate(h, "change");
    QCOMPARE(w.catalog.records.row(1).Kol, std::string_view("1"));
    w.seKol->setFocus();
    press(w, Qt::Key_Z);
    QVERIFY(h.baseText() == before);
    QCOMPARE(w.seKol->text(), QStringLiteral("2"));
    verifyShown(h, 1);

    // Fields emptied by an Add have nothing of their own either: Ctrl+Z in the name takes
    // the Add back.
    operate(h, "add");
    QCOMPARE(w.edName->text(), QString());
    w.edName->setFocus();
    press(w, Qt::Key_Z);
    QVERIFY(h.baseText() == before);
    QCOMPARE(h.rowCount(), 8);
}

void UndoRedoTest::stepsGoBackAsFarAsTheRunWentAndANewStepEndsTheRedo() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    std::vector<std::string> files{h.baseText()};
    for (const char* op : {"add", "change", "delete twice"}) {
        operate(h, op);
        files.push_back(h.baseText());
    }
    // "delete twice" is two steps: the file between them is not kept here.
    w.sgTabl->setFocus();
    press(w, Qt::Key_Z);
    QCOMPARE(w.UndoItem->text(), QStringLiteral("&Отменить удаление «Гараж»"));
    QCOMPARE(w.RedoItem->text(), QStringLiteral("&Повторить удаление «Берёзка»"));
    verifyShown(h, 3);
    QCOMPARE(h.filmCell(3, 1), QStringLiteral(" Берёзка"));
    for (int k = 2; k >= 0; --k) {
        w.UndoItem->trigger();
        QVERIFY(h.baseText() == files[std::size_t(k)]);
    }
    verifyItems(w, QStringLiteral("&Отменить"), QStringLiteral("&Повторить добавление «Мимино»"));
    for (std::size_t k = 1; k <= 2; ++k) {
        w.RedoItem->trigger();
        QVERIFY(h.baseText() == files[k]);
    }
    // A new step: what could be redone is gone. A "&" in the name is no access key.
    h.clickFilmRow(6);
    w.edName->setFocus();
    pressKey(w.edName, Qt::Key_End);
    typeText(w.edName, QStringLiteral(" & Co"));
    testsupport::clickButton(w.btChange);
    verifyItems(w, QStringLiteral("&Отменить изменение «Вокзал для двоих && Co»"),
                QStringLiteral("&Повторить"));
    QVERIFY(h.messages.texts.isEmpty());
}

void UndoRedoTest::anotherProgramsChangeStopsTheUndo() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    operate(h, "delete");
    // Another program writes the catalog meanwhile.
    const std::string theirs = testsupport::catalogLineOf({"1", "Чужой фильм", "1"});
    testsupport::writeFile(h.basePath(), theirs);
    w.sgTabl->setFocus();
    press(w, Qt::Key_Z);
    QTRY_COMPARE(h.messages.texts, QStringList{catalogmessages::refusal(
                                       testsupport::refusalOf(catalog::Refusal::Kind::Changed))});
    // Nothing undone, nothing written.
    QCOMPARE(h.rowCount(), 7);
    QCOMPARE(w.UndoItem->text(), QStringLiteral("&Отменить удаление «Гараж»"));
    QVERIFY(!w.RedoItem->isEnabled());
    QVERIFY(h.baseText() == theirs);
}

BRELVO_GUI_TEST_MAIN(UndoRedoTest)
#include "undo_redo_test.moc"
