// The menu "Правка": the search dialog with Ctrl+F and F3, and the lent-disks window, over
// a real main window and catalog file, driven with keys and the mouse.

#include <QAccessible>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTableView>

#include <QLineEdit>

#include "controls/actorcombo.h"
#include "controls/filmgrid.h"
#include "controls/memo.h"
#include "forms/Found.h"
#include "gui_input.h"
#include "mainwindow_harness.h"

using testsupport::MainWindowHarness;
using testsupport::pressKey;
using testsupport::sixFilms;
using testsupport::typeText;
using testsupport::withModal;

namespace {

// The offscreen platform has no window manager to give the activation back to a window
// once the modal window over it has closed: the test does what the window manager does.
void activate(QWidget* window) {
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    QTRY_VERIFY(QApplication::focusWidget());
}

// Alt with a letter, as a keyboard sends it: the key code of the capital, the small letter.
void pressAlt(QChar letter) {
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(),
                        static_cast<Qt::Key>(letter.toUpper().unicode()), QString(letter),
                        Qt::AltModifier);
}

// A key of the main window's menu, pressed where the focus is, as the user presses it.
void pressCtrlF(TfmCatalog& w) {
    activate(&w);
    pressKey(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
}

void pressF3(TfmCatalog& w) {
    activate(&w);
    pressKey(QApplication::focusWidget(), Qt::Key_F3);
}

// Types text into the search dialog and presses Enter there.
void searchFor(TfmCatalog& w, const QString& text) {
    QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); },
                               [&](TfmFind& find) {
                                   typeText(find.edFind, text);
                                   pressKey(find.edFind, Qt::Key_Return);
                               }));
}

// The main window shows row r as a click on it shows it.
void verifySelected(MainWindowHarness& h, int r, const QString& name) {
    TfmCatalog& w = *h.window;
    QCOMPARE(w.sgTabl->currentRow(), r);
    QCOMPARE(w.sgTabl->currentIndex().row(), r - 1);
    QCOMPARE(w.catalog.EditMode, 1);
    QVERIFY(w.btDel->isEnabled());
    QVERIFY(!w.btChange->isEnabled());
    QCOMPARE(w.edName->text(), name);
    const catalog::RecordView record = w.catalog.records.row(r);
    QCOMPARE(w.edRol->currentText(), regional::fromCp1251(record.Rol));
    QCOMPARE(w.mmText->toPlainText(), regional::fromCp1251(record.Text));
    QCOMPARE(w.edOut->text(), regional::fromCp1251(record.Out));
    // In view: the grid's viewport shows the row.
    const QRect cell = w.sgTabl->visualRect(w.sgTabl->currentIndex());
    QVERIFY(w.sgTabl->viewport()->rect().contains(cell));
}

QStringList column(const QTableView* table, int c) {
    QStringList cells;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        cells << table->model()->index(r, c).data().toString();
    return cells;
}

// Runs body on the menu that open() pops up, while it is open; true when it ran. Whatever
// body leaves open is closed.
bool withPopupMenu(const std::function<void()>& open, const std::function<void(QMenu&)>& body) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (ran || !menu || !menu->isVisible())
            return;
        ran = true;
        poll.stop();
        body(*menu);
        if (menu->isVisible())
            menu->close();
    });
    poll.start();
    open();
    poll.stop();
    return ran;
}

// A menu's items as it shows them, a separator as "-", a checked item marked with "*".
QStringList itemsOf(const QMenu& menu) {
    QStringList items;
    for (const QAction* a : menu.actions())
        items << (a->isSeparator()
                      ? QStringLiteral("-")
                      : a->text() + (a->isChecked() ? QStringLiteral(" *") : QString()));
    return items;
}

// The access letter of a menu item typed in the open menu.
void typeInMenu(QMenu& menu, QChar letter) {
    QTest::sendKeyEvent(QTest::Click, &menu, static_cast<Qt::Key>(letter.toUpper().unicode()),
                        QString(letter), Qt::NoModifier);
}

void clickHeader(QTableView* table, int section) {
    QHeaderView* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class FindLoansTest : public QObject {
    Q_OBJECT
private slots:
    void editMenuStandsBetweenFileAndHelp();
    void findSelectsTheNextMatch_data();
    void findSelectsTheNextMatch();
    void findNextRepeatsAndWraps();
    void noMatchSaysSoAndKeepsTheDialog();
    void aLongSearchTextIsShortenedInTheMessage();
    void findDialogCancelsAndOffersTheLastText();
    void findScrollsAFarRecordIntoView();
    void lentListShowsAndCounts();
    void lentListSortsByAColumnClicked();
    void lentListKeepsOnePersonsFilmsInNumberOrder();
    void lentListGoesToTheRowChosen_data();
    void lentListGoesToTheRowChosen();
    void nothingLent();
    void returnTakesTheFilmOffTheListAsOneStep();
    void returningTheLastRowMakesTheOneAboveCurrent();
    void daysSinceGivenSortAsNumbers();
    void aSortKeepsTheCurrentFilmInViewAndStaysUntilTheEnd();
    void findAllListsEveryMatch();
    void findAllOpensInTheFilmListsOrderAfterASort();
    void findAllWithNoMatchSaysSoAndKeepsTheDialog();
    void theFilmFoundHasTheFocus_data();
    void theFilmFoundHasTheFocus();
    void lentListByKeys();
    void foundListByKeys();
    void rowsWithoutADateStayAtTheBottom();
};

void FindLoansTest::editMenuStandsBetweenFileAndHelp() {
    MainWindowHarness h;
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const QList<QAction*> menus = w.mmMenu->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus[0]->text(), QStringLiteral("&Файл"));
    QCOMPARE(menus[1]->text(), QStringLiteral("П&равка"));
    QCOMPARE(menus[2]->text(), QStringLiteral("&Помощь"));
    QCOMPARE(menus[1]->menu(), w.EditMenu);

    const QList<QAction*> items = w.EditMenu->actions();
    QCOMPARE(items.size(), 7);
    QCOMPARE(items[0], w.UndoItem);
    QCOMPARE(items[1], w.RedoItem);
    QVERIFY(items[2]->isSeparator());
    QCOMPARE(items[3], w.FindItem);
    QCOMPARE(items[4], w.FindNextItem);
    QVERIFY(items[5]->isSeparator());
    QCOMPARE(items[6], w.LentItem);
    QCOMPARE(w.FindItem->text(), QStringLiteral("&Найти..."));
    QCOMPARE(w.FindNextItem->text(), QStringLiteral("Найти &далее"));
    // "О" is Отменить's.
    QCOMPARE(w.LentItem->text(), QStringLiteral("Отданные д&иски..."));
    QCOMPARE(w.FindItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    QCOMPARE(w.FindNextItem->shortcut(), QKeySequence(QStringLiteral("F3")));
    QVERIFY(w.LentItem->shortcut().isEmpty());
    for (QAction* a : {w.UndoItem, w.RedoItem, w.FindItem, w.FindNextItem, w.LentItem}) {
        QVERIFY(!a->icon().isNull());
        QCOMPARE(a->icon().availableSizes().value(0), QSize(40, 40));
    }
    QCOMPARE(w.EditMenu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, w.EditMenu), 40);

    // Alt+Р opens it; Alt+П still opens "Помощь".
    QCOMPARE(QKeySequence::mnemonic(menus[1]->text()), QKeySequence(Qt::ALT | Qt::Key(0x0420)));
    QCOMPARE(QKeySequence::mnemonic(menus[2]->text()), QKeySequence(Qt::ALT | Qt::Key(0x041F)));
}

void FindLoansTest::findSelectsTheNextMatch_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");

    QTest::newRow("an actor's first name") << 1 << "андрей" << 4;
    QTest::newRow("the current row comes last") << 4 << "андрей" << 1;
    QTest::newRow("the film name") << 1 << "ГАРАЖ" << 3;
    QTest::newRow("a note, ё typed as е") << 1 << "елки" << 3;
    QTest::newRow("a note, е typed as ё") << 5 << "новогодний фильм" << 1;
    QTest::newRow("the given-to name") << 2 << "алексей" << 5;
    QTest::newRow("from the entry row, row 1 first") << 7 << "роман" << 2;
    QTest::newRow("past the last record, from row 1") << 5 << "роман" << 2;
}

void FindLoansTest::findSelectsTheNextMatch() {
    QFETCH(int, current);
    QFETCH(QString, text);
    QFETCH(int, found);
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    w.sgTabl->setCurrentRow(current);
    QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); },
                               [&](TfmFind& find) {
                                   typeText(find.edFind, text);
                                   pressKey(find.edFind, Qt::Key_Return);
                                   // Found: the dialog has closed.
                                   QVERIFY(!find.isVisible());
                               }));
    verifySelected(h, found, regional::fromCp1251(w.catalog.records.field(found, 1)));
    QVERIFY(h.messages.texts.isEmpty());
}

void FindLoansTest::findNextRepeatsAndWraps() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;

    // With no search yet, F3 opens the dialog.
    QVERIFY(withModal<TfmFind>([&] { pressF3(w); }, [&](TfmFind& find) {
        QCOMPARE(find.edFind->text(), QString());
        find.btCancel->click();
    }));

    searchFor(w, QStringLiteral("андрей"));
    verifySelected(h, 4, QStringLiteral("Берёзка"));
    // F3 in the main window, wherever the focus is, goes on without the dialog.
    w.edName->setFocus();
    pressF3(w);
    verifySelected(h, 1, QStringLiteral("Ирония судьбы"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    activate(&w);
    w.sgTabl->setFocus();
    pressF3(w);
    verifySelected(h, 4, QStringLiteral("Берёзка"));
    // The selection made by a find is a selection: typing enables Change.
    w.edName->setFocus();
    typeText(w.edName, QStringLiteral("!"));
    QVERIFY(w.btChange->isEnabled());
    QVERIFY(h.messages.texts.isEmpty());
}

void FindLoansTest::noMatchSaysSoAndKeepsTheDialog() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    w.sgTabl->setCurrentRow(2);
    const std::string before = h.baseText();
    QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); },
                               [&](TfmFind& find) {
                                   typeText(find.edFind, QStringLiteral("Бондарчук"));
                                   pressKey(find.edFind, Qt::Key_Return);
                                   QTRY_COMPARE(h.messages.texts.size(), 1);
                                   QCOMPARE(h.messages.texts[0],
                                            QStringLiteral("Ничего не найдено: «Бондарчук»."));
                                   // Still open, the text selected for another try.
                                   QVERIFY(find.isVisible());
                                   activate(&find);
                                   QTRY_COMPARE(QApplication::focusWidget(), find.edFind);
                                   QCOMPARE(find.edFind->selectedText(),
                                            QStringLiteral("Бондарчук"));
                                   // An empty text finds nothing and says nothing.
                                   pressKey(find.edFind, Qt::Key_Backspace);
                                   pressKey(find.edFind, Qt::Key_Return);
                                   QTest::qWait(50);
                                   QVERIFY(find.isVisible());
                                   QCOMPARE(h.messages.texts.size(), 1);
                                   pressKey(find.edFind, Qt::Key_Escape);
                                   QVERIFY(!find.isVisible());
                               }));
    // Nothing selected, nothing written.
    QCOMPARE(w.sgTabl->currentRow(), 2);
    QCOMPARE(w.catalog.EditMode, 0);
    QVERIFY(!w.btDel->isEnabled());
    QCOMPARE(h.baseText(), before);

    // F3 repeats the search that found nothing, and says so again, without the dialog.
    pressF3(w);
    QTRY_COMPARE(h.messages.texts.size(), 2);
    QCOMPARE(h.messages.texts[1], QStringLiteral("Ничего не найдено: «Бондарчук»."));

    // Letters the catalog's code page lacks are in no record, not even in film 6's "??",
    // which is what they would be stored as.
    QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); },
                               [&](TfmFind& find) {
                                   find.edFind->setText(QStringLiteral("日本"));
                                   pressKey(find.edFind, Qt::Key_Return);
                                   QTRY_COMPARE(h.messages.texts.size(), 3);
                                   QCOMPARE(h.messages.texts[2],
                                            QStringLiteral("Ничего не найдено: «日本»."));
                               }));
    QCOMPARE(w.catalog.EditMode, 0);
}

void FindLoansTest::aLongSearchTextIsShortenedInTheMessage() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    // One word of 300 letters cannot be wrapped: shown whole it would run out of the box,
    // and the end of the message with it.
    const QString text(300, QChar(u'ж'));
    bool fits = false;
    h.messages.whileOpen = [&] {
        const QWidget* box = QApplication::activeModalWidget();
        const QLabel* label = box ? box->findChild<QLabel*>() : nullptr;
        fits = label && label->fontMetrics().horizontalAdvance(label->text()) <= label->width() &&
               label->width() <= box->width();
    };
    QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); },
                               [&](TfmFind& find) {
                                   find.edFind->setText(text);
                                   pressKey(find.edFind, Qt::Key_Return);
                                   QTRY_COMPARE(h.messages.texts.size(), 1);
                               }));
    const QString said = h.messages.texts[0];
    QVERIFY2(said.startsWith(QStringLiteral("Ничего не найдено: «жжжжж")), qPrintable(said));
    QVERIFY2(said.endsWith(QStringLiteral("ж…».")), qPrintable(said));
    QVERIFY(said.size() < text.size());
    QVERIFY(fits);
}

void FindLoansTest::findDialogCancelsAndOffersTheLastText() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const QRect mainFrame = w.frameGeometry();

    QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); }, [&](TfmFind& find) {
        QCOMPARE(find.windowTitle(), QStringLiteral("Поиск"));
        QCOMPARE(find.Label1->text(), QStringLiteral("&Что искать:"));
        QCOMPARE(find.Label1->buddy(), find.edFind);
        QCOMPARE(find.edFind->accessibleName(), QStringLiteral("Что искать:"));
        QCOMPARE(find.btFind->text(), QStringLiteral("&Найти"));
        QCOMPARE(find.btCancel->text(), QStringLiteral("Отмена"));
        QVERIFY(find.btFind->isDefault());
        QCOMPARE(QApplication::focusWidget(), find.edFind);
        QCOMPARE(find.font(), w.font());
        QVERIFY(find.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(find.windowFlags() & Qt::WindowMaximizeButtonHint));
        // Centred on the main window.
        QVERIFY(qAbs(find.frameGeometry().center().x() - mainFrame.center().x()) <= 1);
        QVERIFY(qAbs(find.frameGeometry().center().y() - mainFrame.center().y()) <= 1);
        // The controls inside the window, none over another.
        const QRect client = find.rect();
        for (QWidget* c : std::initializer_list<QWidget*>{find.Label1, find.edFind, find.btFind,
                                                          find.btCancel})
            QVERIFY(client.contains(c->geometry()));
        QVERIFY(!find.edFind->geometry().intersects(find.btFind->geometry()));
        QVERIFY(!find.btFind->geometry().intersects(find.btCancel->geometry()));
        typeText(find.edFind, QStringLiteral("гараж"));
        pressKey(find.edFind, Qt::Key_Escape);
        QVERIFY(!find.isVisible());
    }));
    QCOMPARE(w.catalog.EditMode, 0);

    // Alt+Н presses "Найти": the found film; then the dialog shows that text selected.
    QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); }, [&](TfmFind& find) {
        typeText(find.edFind, QStringLiteral("гараж"));
        pressAlt(QChar(0x043D)); // Alt+Н
        // A button's letter presses it a moment later, as a click the user sees.
        QTRY_VERIFY(!find.isVisible());
    }));
    verifySelected(h, 3, QStringLiteral("Гараж"));
    QVERIFY(withModal<TfmFind>([&] { w.FindItem->trigger(); }, [&](TfmFind& find) {
        QCOMPARE(QApplication::focusWidget(), find.edFind);
        QCOMPARE(find.edFind->selectedText(), QStringLiteral("гараж"));
        // "Отмена" and the close box change nothing either.
        find.close();
        QVERIFY(!find.isVisible());
    }));
    QVERIFY(withModal<TfmFind>([&] { w.FindItem->trigger(); }, [&](TfmFind& find) {
        typeText(find.edFind, QStringLiteral("роман"));
        QTest::mouseClick(find.btCancel, Qt::LeftButton);
        QVERIFY(!find.isVisible());
    }));
    verifySelected(h, 3, QStringLiteral("Гараж"));
}

void FindLoansTest::findScrollsAFarRecordIntoView() {
    std::string text;
    for (int i = 1; i <= 400; ++i)
        text += testsupport::catalogLineOf(
            {QString::number(i), QStringLiteral("Фильм %1").arg(i), "1", "", "01.01.26"});
    text += testsupport::catalogLineOf({"401", "Солярис", "1", "", "01.01.26"});
    MainWindowHarness h(text);
    QVERIFY(h.start());
    searchFor(*h.window, QStringLiteral("солярис"));
    verifySelected(h, 401, QStringLiteral("Солярис"));
}

void FindLoansTest::lentListShowsAndCounts() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const QRect mainFrame = w.frameGeometry();
    const std::string before = h.baseText();
    QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
        QCOMPARE(lent.windowTitle(), QStringLiteral("Отданные диски"));
        QCOMPARE(lent.Label1->text(), QStringLiteral("Отдано фильмов: 4, дисков: 6, людям: 3."));
        QCOMPARE(lent.btGo->text(), QStringLiteral("&Перейти"));
        QCOMPARE(lent.btClose->text(), QStringLiteral("Закрыть"));
        QVERIFY(lent.btGo->isDefault());
        QCOMPARE(lent.font(), w.font());
        QVERIFY(qAbs(lent.frameGeometry().center().x() - mainFrame.center().x()) <= 1);
        QVERIFY(qAbs(lent.frameGeometry().center().y() - mainFrame.center().y()) <= 1);

        QTableView* t = lent.sgList;
        QCOMPARE(QApplication::focusWidget(), t);
        QCOMPARE(t->currentIndex().row(), 0);
        QStringList headers;
        for (int c = 0; c < t->model()->columnCount(); ++c)
            headers << t->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"№", "Название фильма", "Кому", "Дата", "Дней"}));
        // By the given-to name in alphabetical order, letter case aside, then by number.
        QCOMPARE(column(t, 0), (QStringList{"5", "3", "1", "4"}));
        QCOMPARE(column(t, 1),
                 (QStringList{"Жестокий романс", "Гараж", "Ирония судьбы", "Берёзка"}));
        QCOMPARE(column(t, 2), (QStringList{"Алексей", "Борис", "Маша", "маша"}));
        QCOMPARE(column(t, 3), (QStringList{"15.03.99", "5. 1.26", "31.12.25", "давно"}));

        // What a screen reader reads: the table's name and each cell's text.
        QCOMPARE(t->accessibleName(), QStringLiteral("Отданные диски"));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(t);
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(1, 2);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Борис"));
        pressKey(t, Qt::Key_Escape);
        QVERIFY(!lent.isVisible());
    }));
    QCOMPARE(w.catalog.EditMode, 0);
    QCOMPARE(h.baseText(), before);

    // A change in memory shows at the next opening: the list is read anew each time.
    w.sgTabl->setCurrentRow(2);
    h.clickFilmRow(2);
    w.edOut->setFocus();
    typeText(w.edOut, QStringLiteral("Борис"));
    QTest::mouseClick(w.btChange, Qt::LeftButton);
    QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
        QCOMPARE(lent.Label1->text(), QStringLiteral("Отдано фильмов: 5, дисков: 7, людям: 3."));
        QCOMPARE(column(lent.sgList, 0), (QStringList{"5", "2", "3", "1", "4"}));
        QCOMPARE(lent.sgList->currentIndex().row(), 0);
        QTest::mouseClick(lent.btClose, Qt::LeftButton);
        QVERIFY(!lent.isVisible());
    }));
}

void FindLoansTest::lentListSortsByAColumnClicked() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
        QTableView* t = lent.sgList;
        // The current row stays on its record through every sort.
        pressKey(t, Qt::Key_Down); // "Гараж", record 3
        const struct {
            int section;
            QStringList numbers;
        } clicks[] = {
            {1, {"4", "3", "5", "1"}}, // names, Б to И
            {1, {"1", "5", "3", "4"}}, // again: reversed
            {3, {"5", "1", "3", "4"}}, // dates as dates (1999, 2025, 2026), "давно" after them
            {3, {"3", "1", "5", "4"}}, // the other way round, "давно" still at the bottom
            {0, {"1", "3", "4", "5"}},
            {0, {"5", "4", "3", "1"}},
            {2, {"5", "3", "1", "4"}},
        };
        for (const auto& c : clicks) {
            clickHeader(t, c.section);
            QCOMPARE(column(t, 0), c.numbers);
            QCOMPARE(t->model()->index(t->currentIndex().row(), 0).data().toString(),
                     QStringLiteral("3"));
        }
        pressKey(t, Qt::Key_Return);
        QVERIFY(!lent.isVisible());
    }));
    verifySelected(h, 3, QStringLiteral("Гараж"));
}

void FindLoansTest::lentListKeepsOnePersonsFilmsInNumberOrder() {
    // Four films of one person among others, Latin names and Cyrillic ones, in no order in
    // the file.
    const char* const givenTo[] = {"Маша", "Boris", "Маша", "anna", "Алла",
                                   "Маша", "Борис", "Маша", "Charlie"};
    std::string text;
    for (int i = 0; i < int(std::size(givenTo)); ++i)
        text += testsupport::catalogLineOf({QString::number(i + 1), QStringLiteral("Фильм %1").arg(i + 1),
                                            "1", "", "01.01.26", "", givenTo[i], "01.01.26"});
    MainWindowHarness h(text);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    // By the name as the actor list orders names (Latin before Cyrillic, case aside), one
    // person's films by number, and the same at every opening (the window keeps the sort
    // last chosen: a click on the header at each opening turns it round).
    const QStringList ascending{"4", "2", "9", "5", "7", "1", "3", "6", "8"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (int opening = 0; opening < 3; ++opening) {
        QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
            const bool up = opening % 2 == 0;
            QCOMPARE(column(lent.sgList, 0), up ? ascending : descending);
            // The descending sort is its exact reverse.
            clickHeader(lent.sgList, 2);
            QCOMPARE(column(lent.sgList, 0), up ? descending : ascending);
            pressKey(lent.sgList, Qt::Key_Escape);
        }));
        activate(&w);
    }
}

void FindLoansTest::lentListGoesToTheRowChosen_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::newRow("Enter on the first row") << "Enter" << 0 << 5 << "Жестокий романс";
    QTest::newRow("Enter after Down") << "Enter" << 2 << 1 << "Ирония судьбы";
    QTest::newRow("keypad Enter") << "KeypadEnter" << 3 << 4 << "Берёзка";
    QTest::newRow("Alt+П") << "Alt" << 1 << 3 << "Гараж";
    QTest::newRow("the button") << "button" << 1 << 3 << "Гараж";
    QTest::newRow("a double-click") << "double-click" << 2 << 1 << "Ирония судьбы";
}

void FindLoansTest::lentListGoesToTheRowChosen() {
    QFETCH(QString, how);
    QFETCH(int, downs);
    QFETCH(int, row);
    QFETCH(QString, name);
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
        QTableView* t = lent.sgList;
        for (int i = 0; i < downs; ++i)
            pressKey(t, Qt::Key_Down);
        if (how == "Enter") {
            pressKey(t, Qt::Key_Return);
        } else if (how == "KeypadEnter") {
            pressKey(t, Qt::Key_Enter, Qt::KeypadModifier);
        } else if (how == "Alt") {
            pressAlt(QChar(0x043F)); // Alt+П, pressing the button a moment later
            QTRY_VERIFY(!lent.isVisible());
        } else if (how == "button") {
            QTest::mouseClick(lent.btGo, Qt::LeftButton);
        } else {
            const QRect cell = t->visualRect(t->model()->index(downs, 1));
            // The press of a double-click's first click, then the second.
            QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        }
        QVERIFY(!lent.isVisible());
    }));
    verifySelected(h, row, name);
}

void FindLoansTest::nothingLent() {
    MainWindowHarness h(testsupport::catalogLineOf({"1", "Гараж", "1", "", "01.01.26", "",
                                                    "   ", "  .  .  "}));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
        QCOMPARE(lent.Label1->text(), QStringLiteral("Отдано фильмов: 0."));
        QCOMPARE(lent.sgList->model()->rowCount(), 0);
        QCOMPARE(QApplication::focusWidget(), lent.sgList);
        // Enter has no row to go to; the window stays until closed.
        pressKey(lent.sgList, Qt::Key_Return);
        QVERIFY(lent.isVisible());
        pressKey(lent.sgList, Qt::Key_Escape);
        QVERIFY(!lent.isVisible());
    }));
    QCOMPARE(w.catalog.EditMode, 0);
}

void FindLoansTest::returnTakesTheFilmOffTheListAsOneStep() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    // The main window shows the film that comes back.
    h.clickFilmRow(3);
    QCOMPARE(w.edOut->text(), QStringLiteral("Борис"));
    const catalog::Record before(w.catalog.records.row(3));
    QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
        QCOMPARE(lent.btReturn->text(), QStringLiteral("&Возврат"));
        QCOMPARE(lent.btReturn->accessibleName(), QStringLiteral("Возврат"));
        // Beside "Перейти", on its left, in one row of buttons.
        QCOMPARE(lent.btReturn->y(), lent.btGo->y());
        QVERIFY(lent.btReturn->geometry().right() < lent.btGo->x());
        QVERIFY(lent.rect().contains(lent.btReturn->geometry()));
        QTableView* t = lent.sgList;
        pressKey(t, Qt::Key_Down); // "Гараж"
        QTest::mouseClick(lent.btReturn, Qt::LeftButton);
        QCOMPARE(column(t, 0), (QStringList{"5", "1", "4"}));
        // The next row has come into its place, and Enter opens it.
        QCOMPARE(t->currentIndex().row(), 1);
        QCOMPARE(QApplication::focusWidget(), t);
        QCOMPARE(lent.Label1->text(), QStringLiteral("Отдано фильмов: 3, дисков: 5, людям: 2."));
        QCOMPARE(lent.Label1->accessibleName(), lent.Label1->text());
        pressKey(t, Qt::Key_Escape);
    }));
    // Only the given-to name and its date have gone from the line: the date as the empty
    // "Дата:" field stores it, as an Add and an import store it.
    catalog::Record returned = before;
    returned.Out.clear();
    returned.DatOut = regional::toCp1251(regional::emptyDateGiven());
    QCOMPARE(catalog::Record(w.catalog.records.row(3)), returned);
    const std::string line = catalog::catalogLine(returned) + "\r\n";
    QCOMPARE(h.baseText().substr(2 * line.size(), line.size()), line);
    QCOMPARE(w.edOut->text(), QString());
    QCOMPARE(w.UndoItem->text(), QStringLiteral("&Отменить возврат «Гараж»"));

    // Ctrl+Z: the loan is back, in memory and in the file.
    activate(&w);
    w.sgTabl->setFocus();
    pressKey(w.sgTabl, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(catalog::Record(w.catalog.records.row(3)), before);
    QCOMPARE(h.baseText().substr(2 * line.size(), line.size()), catalog::catalogLine(before) + "\r\n");
    verifySelected(h, 3, QStringLiteral("Гараж"));
    QCOMPARE(w.edOut->text(), QStringLiteral("Борис"));
    QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
        QCOMPARE(column(lent.sgList, 0), (QStringList{"5", "3", "1", "4"}));
    }));
    QVERIFY(h.messages.texts.isEmpty());
}

void FindLoansTest::returningTheLastRowMakesTheOneAboveCurrent() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
        QTableView* t = lent.sgList;
        pressKey(t, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(t->currentIndex().row(), 3);
        for (const QStringList& left : {QStringList{"5", "3", "1"}, QStringList{"5", "3"},
                                        QStringList{"5"}, QStringList{}}) {
            pressAlt(QChar(0x0432)); // Alt+В, a moment later
            QTRY_COMPARE(column(t, 0), left);
            QCOMPARE(t->currentIndex().row(), int(left.size()) - 1);
        }
        // Nothing left to return or go to.
        QVERIFY(!lent.btReturn->isEnabled());
        QVERIFY(!lent.btGo->isEnabled());
        QCOMPARE(lent.Label1->text(), QStringLiteral("Отдано фильмов: 0."));
    }));
    QCOMPARE(w.UndoItem->text(), QStringLiteral("&Отменить возврат «Жестокий романс»"));
    QVERIFY(catalog::lentRows(w.catalog.records).empty());
}

void FindLoansTest::daysSinceGivenSortAsNumbers() {
    const QDate today = QDate::currentDate();
    // The date field's eight positions, as the program stores a date typed in it.
    const QString format = QStringLiteral("dd.MM.yy");
    const struct {
        const char* name;
        QString given;
    } films[] = {
        {"Десять", today.addDays(-10).toString(format)},
        {"Давно", QStringLiteral("давно")},
        {"Четыреста", today.addDays(-400).toString(format)},
        {"Сегодня", today.toString(format)},
        {"Три", today.addDays(-3).toString(format)},
    };
    std::string text;
    int n = 0;
    for (const auto& f : films) {
        ++n;
        text += testsupport::catalogLineOf({QString::number(n), QString::fromUtf8(f.name), "1", "",
                                            "01.01.26", "", QStringLiteral("Маша"), f.given});
    }
    MainWindowHarness h(text);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
        QTableView* t = lent.sgList;
        QCOMPARE(t->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Дней"));
        QCOMPARE(column(t, 4), (QStringList{"10", "", "400", "0", "3"}));
        QCOMPARE(t->model()->index(0, 4).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
                 int(Qt::AlignRight));
        // The first click: who has had a disk longest on top; the days that read as no date
        // stay at the bottom either way.
        clickHeader(t, 4);
        QCOMPARE(column(t, 4), (QStringList{"400", "10", "3", "0", ""}));
        clickHeader(t, 4);
        QCOMPARE(column(t, 4), (QStringList{"0", "3", "10", "400", ""}));
        pressKey(t, Qt::Key_Escape);
    }));
}

void FindLoansTest::aSortKeepsTheCurrentFilmInViewAndStaysUntilTheEnd() {
    // 300 films lent, to people whose names run the other way from the films' numbers.
    std::string text;
    for (int i = 1; i <= 300; ++i)
        text += testsupport::catalogLineOf({QString::number(i), QStringLiteral("Фильм %1").arg(i),
                                            "1", "", "01.01.26", "",
                                            QStringLiteral("Друг %1").arg(1000 - i, 4, 10, QLatin1Char('0')),
                                            "01.01.25"});
    MainWindowHarness h(text);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
        QTableView* t = lent.sgList;
        // By the name: film 300 first. Down to the twentieth row, film 281.
        for (int i = 0; i < 19; ++i)
            pressKey(t, Qt::Key_Down);
        QCOMPARE(t->currentIndex().sibling(t->currentIndex().row(), 0).data().toString(),
                 QStringLiteral("281"));
        // By number: film 281 is far down, and there it is shown, marked.
        clickHeader(t, 0);
        const QModelIndex current = t->currentIndex();
        QCOMPARE(current.row(), 280);
        QCOMPARE(current.sibling(current.row(), 0).data().toString(), QStringLiteral("281"));
        QVERIFY(t->viewport()->rect().contains(t->visualRect(current)));
        QVERIFY(t->selectionModel()->isRowSelected(current.row(), {}));
        QCOMPARE(t->selectionModel()->selectedRows().size(), 1);
        pressKey(t, Qt::Key_Return);
    }));
    verifySelected(h, 281, QStringLiteral("Фильм 281"));
    // The next opening keeps the sort by number, from the first row.
    QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); }, [&](TfmLoans& lent) {
        QTableView* t = lent.sgList;
        QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(t->model()->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(t->currentIndex().row(), 0);
        pressKey(t, Qt::Key_Escape);
    }));
}

void FindLoansTest::findAllListsEveryMatch() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(withModal<TfmFound>(
        [&] {
            QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); }, [&](TfmFind& find) {
                QCOMPARE(find.btFindAll->text(), QStringLiteral("Найти &все"));
                QCOMPARE(find.btFindAll->accessibleName(), QStringLiteral("Найти все"));
                QVERIFY(find.rect().contains(find.btFindAll->geometry()));
                QVERIFY(!find.btFindAll->geometry().intersects(find.btFind->geometry()));
                typeText(find.edFind, QStringLiteral("андрей"));
                QTest::mouseClick(find.btFindAll, Qt::LeftButton);
                QVERIFY(!find.isVisible());
            }));
        },
        [&](TfmFound& found) {
            QCOMPARE(found.windowTitle(), QStringLiteral("Найдено: 2"));
            QTableView* t = found.sgList;
            QCOMPARE(QApplication::focusWidget(), t);
            QStringList headers;
            for (int c = 0; c < t->model()->columnCount(); ++c)
                headers << t->model()->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(headers, (QStringList{"№", "Название фильма", "В главной роли", "Кому"}));
            QCOMPARE(column(t, 0), (QStringList{"1", "4"}));
            QCOMPARE(column(t, 2), (QStringList{"Андрей Мягков", "Андрей Миронов"}));
            QCOMPARE(column(t, 3), (QStringList{"Маша", "маша"}));
            QCOMPARE(t->accessibleName(), QStringLiteral("Найденные фильмы"));
            QVERIFY(found.Label1->text().contains(QStringLiteral("«андрей»")));
            clickHeader(t, 2); // by the actor: Миронов first
            QCOMPARE(column(t, 0), (QStringList{"4", "1"}));
            QCOMPARE(t->currentIndex().row(), 1); // still film 1
            pressKey(t, Qt::Key_Up);
            pressKey(t, Qt::Key_Return);
            QVERIFY(!found.isVisible());
        }));
    verifySelected(h, 4, QStringLiteral("Берёзка"));
    // F3 goes on from there with the same text.
    pressF3(w);
    verifySelected(h, 1, QStringLiteral("Ирония судьбы"));

    // Every match again, now from the film list's order; a double-click goes, Escape closes.
    for (const QString& how : {QStringLiteral("double-click"), QStringLiteral("Escape")}) {
        QVERIFY(withModal<TfmFound>(
            [&] {
                QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); }, [&](TfmFind& find) {
                    find.edFind->setText(QStringLiteral("роман"));
                    pressAlt(QChar(0x0432)); // Alt+В, a moment later
                    QTRY_VERIFY(!find.isVisible());
                }));
            },
            [&](TfmFound& found) {
                QCOMPARE(found.windowTitle(), QStringLiteral("Найдено: 2"));
                QTableView* t = found.sgList;
                QCOMPARE(column(t, 0), (QStringList{"2", "5"}));
                if (how == "Escape") {
                    pressKey(t, Qt::Key_Escape);
                } else {
                    const QRect cell = t->visualRect(t->model()->index(1, 1));
                    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
                    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
                }
                QVERIFY(!found.isVisible());
            }));
        // (Escape leaves the film the double-click chose.)
        verifySelected(h, 5, QStringLiteral("Жестокий романс"));
    }
    QVERIFY(h.messages.texts.isEmpty());
}

void FindLoansTest::findAllOpensInTheFilmListsOrderAfterASort() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    const auto findAll = [&](const std::function<void(TfmFound&)>& body) {
        QVERIFY(withModal<TfmFound>(
            [&] {
                QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); },
                                           [&](TfmFind& find) {
                                               find.edFind->setText(QStringLiteral("андрей"));
                                               QTest::mouseClick(find.btFindAll, Qt::LeftButton);
                                           }));
            },
            body));
    };
    // Sorted by the actor, then by number the other way round: the next search starts
    // again from the film list's order each time.
    for (const int section : {2, 0}) {
        findAll([&](TfmFound& found) {
            QCOMPARE(column(found.sgList, 0), (QStringList{"1", "4"}));
            clickHeader(found.sgList, section);
            QCOMPARE(column(found.sgList, 0), (QStringList{"4", "1"}));
            pressKey(found.sgList, Qt::Key_Escape);
        });
    }
    findAll([&](TfmFound& found) {
        QCOMPARE(column(found.sgList, 0), (QStringList{"1", "4"}));
        QCOMPARE(found.sgList->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        pressKey(found.sgList, Qt::Key_Escape);
    });
}

void FindLoansTest::findAllWithNoMatchSaysSoAndKeepsTheDialog() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); }, [&](TfmFind& find) {
        typeText(find.edFind, QStringLiteral("Бондарчук"));
        QTest::mouseClick(find.btFindAll, Qt::LeftButton);
        QTRY_COMPARE(h.messages.texts, QStringList{QStringLiteral("Ничего не найдено: «Бондарчук».")});
        QVERIFY(find.isVisible());
        activate(&find);
        QTRY_COMPARE(QApplication::focusWidget(), find.edFind);
        QCOMPARE(find.edFind->selectedText(), QStringLiteral("Бондарчук"));
        pressKey(find.edFind, Qt::Key_Escape);
    }));
    QVERIFY(w.fmFound == nullptr || !w.fmFound->isVisible());
    QCOMPARE(w.catalog.EditMode, 0);
}

void FindLoansTest::theFilmFoundHasTheFocus_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("row");
    QTest::newRow("Enter in the search dialog") << "Enter" << 3;
    QTest::newRow("the menu's Найти... by its letters") << "menu" << 3;
    QTest::newRow("F3, the focus on the menu bar") << "F3" << 3;
    QTest::newRow("Найти все, then Перейти") << "all" << 4;
    QTest::newRow("the lent disks' Перейти") << "lent" << 3;
}

void FindLoansTest::theFilmFoundHasTheFocus() {
    QFETCH(QString, how);
    QFETCH(int, row);
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    // The user was typing in a field.
    w.edName->setFocus();
    if (how == "Enter") {
        searchFor(w, QStringLiteral("гараж"));
    } else if (how == "menu") {
        QVERIFY(withModal<TfmFind>(
            [&] {
                activate(&w);
                pressAlt(QChar(0x0440)); // Alt+Р: "Правка"
                QTRY_VERIFY(w.EditMenu->isVisible());
                typeInMenu(*w.EditMenu, QChar(0x043D)); // Н: "Найти..."
            },
            [&](TfmFind& find) {
                typeText(find.edFind, QStringLiteral("гараж"));
                pressKey(find.edFind, Qt::Key_Return);
            }));
    } else if (how == "F3") {
        searchFor(w, QStringLiteral("гараж"));
        activate(&w);
        w.sgTabl->setCurrentRow(1);
        w.mmMenu->setFocus();
        pressF3(w);
    } else if (how == "all") {
        QVERIFY(withModal<TfmFound>(
            [&] {
                QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); },
                                           [&](TfmFind& find) {
                                               typeText(find.edFind, QStringLiteral("андрей"));
                                               QTest::mouseClick(find.btFindAll, Qt::LeftButton);
                                           }));
            },
            [&](TfmFound& found) {
                pressKey(found.sgList, Qt::Key_Down);
                pressKey(found.sgList, Qt::Key_Return);
            }));
    } else {
        QVERIFY(withModal<TfmLoans>([&] { w.LentItem->trigger(); },
                                    [&](TfmLoans& lent) {
                                        pressKey(lent.sgList, Qt::Key_Down); // "Гараж"
                                        QTest::mouseClick(lent.btGo, Qt::LeftButton);
                                    }));
    }
    activate(&w);
    QCOMPARE(QApplication::focusWidget(), w.sgTabl);
    verifySelected(h, row, regional::fromCp1251(w.catalog.records.field(row, 1)));
    // A letter typed now opens no menu, and Down goes on from the film found.
    pressKey(w.sgTabl, Qt::Key(0x0424)); // Ф
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(QApplication::focusWidget(), w.sgTabl);
    pressKey(w.sgTabl, Qt::Key_Down);
    QCOMPARE(w.sgTabl->currentRow(), row + 1);
    QVERIFY(h.messages.texts.isEmpty());
}

void FindLoansTest::lentListByKeys() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(withModal<TfmLoans>(
        [&] { w.LentItem->trigger(); },
        [&](TfmLoans& lent) {
            QTableView* t = lent.sgList;
            const auto currentFilm = [t] {
                return t->model()->index(t->currentIndex().row(), 0).data().toString();
            };
            // By the given-to name: films 5, 3, 1, 4. End and Home go to the last and the first.
            pressKey(t, Qt::Key_End);
            QCOMPARE(t->currentIndex().row(), 3);
            QVERIFY(t->selectionModel()->isRowSelected(3, {}));
            pressKey(t, Qt::Key_Home);
            QCOMPARE(t->currentIndex().row(), 0);
            pressKey(t, Qt::Key_Down); // film 3, "Гараж"

            // Shift+F10: the columns, the one sorted by checked, and the two orders.
            QVERIFY(withPopupMenu([&] { pressKey(t, Qt::Key_F10, Qt::ShiftModifier); },
                                  [&](QMenu& menu) {
                                      QCOMPARE(itemsOf(menu),
                                               (QStringList{"№", "&Название фильма", "&Кому *",
                                                            "&Дата", "Дн&ей", "-",
                                                            "По &возрастанию *", "По &убыванию"}));
                                      typeInMenu(menu, QChar(0x0434)); // д: "Дата"
                                  }));
            QCOMPARE(column(t, 0), (QStringList{"5", "1", "3", "4"}));
            QCOMPARE(currentFilm(), QStringLiteral("3"));
            // The menu key, and the other order; the header shows what was chosen.
            QVERIFY(withPopupMenu([&] { pressKey(t, Qt::Key_Menu); },
                                  [&](QMenu& menu) {
                                      QCOMPARE(itemsOf(menu).mid(3, 1), QStringList{"&Дата *"});
                                      typeInMenu(menu, QChar(0x0443)); // у: "По убыванию"
                                  }));
            QCOMPARE(column(t, 0), (QStringList{"3", "1", "5", "4"}));
            QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), 3);
            QCOMPARE(t->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
            QCOMPARE(currentFilm(), QStringLiteral("3"));
            // The column sorted by, chosen again, keeps its order; Escape changes nothing.
            QVERIFY(withPopupMenu([&] { pressKey(t, Qt::Key_F10, Qt::ShiftModifier); },
                                  [&](QMenu& menu) { typeInMenu(menu, QChar(0x0434)); }));
            QCOMPARE(column(t, 0), (QStringList{"3", "1", "5", "4"}));
            QVERIFY(withPopupMenu([&] { pressKey(t, Qt::Key_Menu); },
                                  [&](QMenu& menu) { pressKey(&menu, Qt::Key_Escape); }));
            QCOMPARE(column(t, 0), (QStringList{"3", "1", "5", "4"}));
            // The days, first from the most, as a click on their header sorts them.
            QVERIFY(withPopupMenu([&] { pressKey(t, Qt::Key_Menu); },
                                  [&](QMenu& menu) { typeInMenu(menu, QChar(0x0435)); })); // е
            QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), 4);
            QCOMPARE(t->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
            QCOMPARE(column(t, 0), (QStringList{"5", "1", "3", "4"}));
            // A right click on the header opens the same menu.
            QHeaderView* header = t->horizontalHeader();
            QVERIFY(withPopupMenu(
                [&] {
                    // Through the window, which makes the context menu of a right click.
                    guitest::mouse(
                        QTest::MouseClick, header->viewport(),
                        QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2),
                        Qt::NoModifier, Qt::RightButton);
                },
                [&](QMenu& menu) { typeInMenu(menu, QChar(0x043D)); })); // н: "Название фильма"
            QCOMPARE(column(t, 0), (QStringList{"4", "3", "5", "1"}));
            QCOMPARE(currentFilm(), QStringLiteral("3"));
            pressKey(t, Qt::Key_End);
            pressKey(t, Qt::Key_Return);
        }));
    verifySelected(h, 1, QStringLiteral("Ирония судьбы"));
}

void FindLoansTest::foundListByKeys() {
    MainWindowHarness h(sixFilms());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(withModal<TfmFound>(
        [&] {
            QVERIFY(withModal<TfmFind>([&] { pressCtrlF(w); },
                                       [&](TfmFind& find) {
                                           typeText(find.edFind, QStringLiteral("роман"));
                                           QTest::mouseClick(find.btFindAll, Qt::LeftButton);
                                       }));
        },
        [&](TfmFound& found) {
            QTableView* t = found.sgList;
            QCOMPARE(column(t, 0), (QStringList{"2", "5"}));
            pressKey(t, Qt::Key_End);
            QCOMPARE(t->currentIndex().row(), 1);
            pressKey(t, Qt::Key_Home);
            QCOMPARE(t->currentIndex().row(), 0);
            QVERIFY(withPopupMenu([&] { pressKey(t, Qt::Key_F10, Qt::ShiftModifier); },
                                  [&](QMenu& menu) {
                                      QCOMPARE(itemsOf(menu),
                                               (QStringList{"№ *", "&Название фильма",
                                                            "В &главной роли", "&Кому", "-",
                                                            "По &возрастанию *", "По &убыванию"}));
                                      typeInMenu(menu, QChar(0x0443)); // у: "По убыванию"
                                  }));
            QCOMPARE(column(t, 0), (QStringList{"5", "2"}));
            // Still on film 2, now at the bottom.
            QCOMPARE(t->currentIndex().row(), 1);
            pressKey(t, Qt::Key_Home);
            pressKey(t, Qt::Key_Return);
        }));
    verifySelected(h, 5, QStringLiteral("Жестокий романс"));
}

void FindLoansTest::rowsWithoutADateStayAtTheBottom() {
    const QDate today = QDate::currentDate();
    const QString format = QStringLiteral("dd.MM.yy");
    // Two films lent without a date, one stored as the date field leaves it and one as
    // loading trims it, and one whose date does not read.
    const struct {
        const char* name;
        QString given;
    } films[] = {
        {"Без даты", QStringLiteral("  .  .  ")},
        {"Десять", today.addDays(-10).toString(format)},
        {"Давно", QStringLiteral("давно")},
        {"Без даты, с диска", QStringLiteral(".  .")},
        {"Три", today.addDays(-3).toString(format)},
    };
    std::string text;
    int n = 0;
    for (const auto& f : films) {
        ++n;
        text += testsupport::catalogLineOf({QString::number(n), QString::fromUtf8(f.name), "1", "",
                                            "01.01.26", "", QStringLiteral("Маша"), f.given});
    }
    MainWindowHarness h(text);
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(withModal<TfmLoans>(
        [&] { w.LentItem->trigger(); },
        [&](TfmLoans& lent) {
            QTableView* t = lent.sgList;
            // In number order the dates show as given; no date is an empty cell.
            QCOMPARE(column(t, 3), (QStringList{"", today.addDays(-10).toString(format), "давно",
                                                "", today.addDays(-3).toString(format)}));
            // Both orders of the dates and of the days: the films with no date at the bottom.
            const struct {
                int section;
                QStringList numbers;
            } clicks[] = {
                {3, {"2", "5", "1", "4", "3"}}, // oldest first, then the texts in their order
                {3, {"5", "2", "3", "4", "1"}},
                {4, {"2", "5", "4", "3", "1"}}, // the most days first
                {4, {"5", "2", "1", "3", "4"}},
            };
            for (const auto& c : clicks) {
                clickHeader(t, c.section);
                QCOMPARE(column(t, 0), c.numbers);
            }
        }));
}

BRELVO_GUI_TEST_MAIN(FindLoansTest)
#include "find_loans_test.moc"
