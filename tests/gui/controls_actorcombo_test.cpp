// The lead-actor field: completion as the user types, the sorted list, and the edit text
// that list changes leave alone.

#include "controls/actorcombo.h"
#include "gui_input.h"
#include "gui_testmain.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <memory>

using controls::ActorCombo;

namespace {

// The names begin with six different letters, so one or two typed letters are enough to decide a
// completion. They stand in the order in which the sorted list shows them, which makes row 0
// "Андрей Миронов" and row 4 "Юрий Никулин"; the stepping tests rely on the neighbours.
const QStringList kActors = {QStringLiteral("Андрей Миронов"), QStringLiteral("Вячеслав Тихонов"),
                             QStringLiteral("Евгений Леонов"), QStringLiteral("Ёлкин Иван"),
                             QStringLiteral("Юрий Никулин"),   QStringLiteral("Jack Nicholson")};

QStringList items(const QComboBox& combo) {
    QStringList list;
    for (int i = 0; i < combo.count(); ++i)
        list << combo.itemText(i);
    return list;
}

} // namespace

// Qt Test calls init() before each test function, and again before each row of its data, so a test
// may type, pick and insert freely without the next one seeing it. Tests about order or about an
// empty list build their own ActorCombo instead of using combo_.
class ActorComboTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    // Owned by window_ through its layout, so it dangles after cleanup() until the next init()
    // sets it again. It must not be deleted here.
    ActorCombo* combo_ = nullptr;

private slots:
    void init() {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        combo_ = new ActorCombo;
        layout->addWidget(combo_);
        // Gives the focus another place to go. wheelActsOnlyWithTheFocus() looks this field up.
        layout->addWidget(new QLineEdit);
        combo_->insertSorted(kActors);
        QVERIFY(guitest::showActive(window_.get()));
        combo_->setFocus();
        // Focus comes only once the window is active and events have run, so it is waited for.
        // Keys sent earlier could miss the field.
        QTRY_VERIFY(combo_->hasFocus());
    }
    void cleanup() { window_.reset(); }

    void startsEmptyAndEditable() {
        ActorCombo fresh;
        QVERIFY(fresh.isEditable());
        QCOMPARE(fresh.currentText(), QString());
        QCOMPARE(fresh.insertPolicy(), QComboBox::NoInsert);
        // Filling the list leaves the edit text as it was: empty.
        QCOMPARE(combo_->currentText(), QString());
    }

    void completesAsTheUserTypes_data() {
        // The three columns fit together: "selected" is what remains of "shown" after as many
        // characters as were typed. For "вя" the field shows "Вячеслав Тихонов", and from position
        // 2 on "чеслав Тихонов" is selected.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("selected");
        QTest::newRow("first letters, other case") << "вя"
                                                   << "Вячеслав Тихонов"
                                                   << "чеслав Тихонов";
        QTest::newRow("capitals") << "АНД"
                                  << "Андрей Миронов"
                                  << "рей Миронов";
        QTest::newRow("one letter") << "ю"
                                    << "Юрий Никулин"
                                    << "рий Никулин";
        QTest::newRow("Latin") << "jack n"
                               << "Jack Nicholson"
                               << "icholson";
        // Sorting treats the two letters as nearly the same, but completion must not: if ё matched
        // е, "Евгений Леонов", which stands earlier in the list, would be offered.
        QTest::newRow("ё is not е") << "ё"
                                    << "Ёлкин Иван"
                                    << "лкин Иван";
        QTest::newRow("whole item") << "андрей миронов"
                                    << "Андрей Миронов"
                                    << "";
        QTest::newRow("no item") << "ж"
                                 << "ж"
                                 << "";
        QTest::newRow("no item, Latin") << "zq"
                                        << "zq"
                                        << "";
        // After "вя" the tail "чеслав Тихонов" is selected, so the Latin x replaces it. The
        // capital В that came from the item stays, which gives "Вяx" and not "вяx".
        QTest::newRow("completion, then no item") << "вяx"
                                                  << "Вяx"
                                                  << "";
        // The letters take the item's case as long as it matches. The last ы matches nothing and
        // is added as typed, with nothing selected.
        QTest::newRow("beyond an item") << "андрей мироновы"
                                        << "Андрей Мироновы"
                                        << "";
    }
    void completesAsTheUserTypes() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, selected);
        guitest::type(combo_, typed);
        QCOMPARE(combo_->currentText(), shown);
        QCOMPARE(combo_->lineEdit()->selectedText(), selected);
        // The cursor stands after what was typed, so the next letter replaces the rest.
        QCOMPARE(combo_->lineEdit()->cursorPosition(), typed.size());
    }

    // A deletion must not start completion again. "Вя" and "В" both still begin an item, so
    // completing after Backspace would bring the tail back and the user could never shorten the
    // text.
    void backspaceRemovesTheCompletionFirst() {
        guitest::type(combo_, QStringLiteral("вя"));
        guitest::key(combo_, Qt::Key_Backspace);
        QCOMPARE(combo_->currentText(), QStringLiteral("Вя"));
        QVERIFY(!combo_->lineEdit()->hasSelectedText());
        guitest::key(combo_, Qt::Key_Backspace);
        QCOMPARE(combo_->currentText(), QStringLiteral("В"));
    }

    // An editable QComboBox appends the entered text to its list by default; the NoInsert policy
    // prevents that, and the text stays in the field only.
    void enterAddsNoItem() {
        guitest::type(combo_, QStringLiteral("Новый актёр"));
        guitest::key(combo_, Qt::Key_Return);
        QCOMPARE(combo_->count(), kActors.size());
        QCOMPARE(combo_->currentText(), QStringLiteral("Новый актёр"));
    }

    // The current item is always the one the field shows (none for a text of the user's
    // own): the list opens on it, Enter in the list keeps the field as it is, and Down
    // with the list closed steps from it.
    void currentItemFollowsTheText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current"); // empty: no current item
        QTest::newRow("a completion") << "вя"
                                      << "Вячеслав Тихонов";
        QTest::newRow("another completion") << "ю"
                                            << "Юрий Никулин";
        QTest::newRow("the whole item") << "евгений леонов"
                                        << "Евгений Леонов";
        QTest::newRow("no item") << "ж"
                                 << "";
        QTest::newRow("a completion, then no item") << "вяx"
                                                    << "";
    }
    void currentItemFollowsTheText() {
        QFETCH(QString, typed);
        QFETCH(QString, current);
        // Something current before, as after a pick from the list.
        combo_->setCurrentIndex(0);
        // The pick has put the item's text into the field. It is cleared so that the typed letters
        // start from nothing instead of joining that text.
        combo_->setEditText(QString());
        guitest::type(combo_, typed);
        const QString shown = combo_->currentText();
        // An index of -1 means no current item. Without it, the item at row 0 picked above would
        // remain current behind the user's own text.
        QCOMPARE(combo_->currentIndex(), current.isEmpty() ? -1 : combo_->findText(current));

        guitest::key(combo_, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(combo_->view()->isVisible());
        // With no current item the view's index is invalid and its row() is -1 as well, so one
        // comparison serves both cases.
        QCOMPARE(combo_->view()->currentIndex().row(), combo_->currentIndex());
        guitest::key(combo_, Qt::Key_Return);
        QTRY_VERIFY(!combo_->view()->isVisible());
        QCOMPARE(combo_->currentText(), shown);

        // From "Вячеслав Тихонов" in row 1, Down goes to row 2. From no current item, -1, it goes
        // to row 0, the first item.
        guitest::key(combo_, Qt::Key_Down);
        QCOMPARE(combo_->currentText(),
                 combo_->itemText(current.isEmpty() ? 0 : combo_->findText(current) + 1));
    }

    void programSetTextMakesItsItemCurrent() {
        combo_->setEditText(QStringLiteral("Юрий Никулин"));
        QCOMPARE(combo_->currentIndex(), combo_->findText(QStringLiteral("Юрий Никулин")));
        combo_->setEditText(QStringLiteral("Кто-то ещё"));
        QCOMPARE(combo_->currentIndex(), -1);
        QCOMPARE(combo_->currentText(), QStringLiteral("Кто-то ещё"));
    }

    // The wheel over the field while another control has the focus changes nothing and
    // takes no focus; with the focus it steps through the list.
    void wheelActsOnlyWithTheFocus() {
        combo_->setEditText(QStringLiteral("Юрий Никулин"));
        // The combo box holds a QLineEdit of its own. Searching direct children only skips it and
        // finds the plain field beside the combo.
        auto* other = window_->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // The item has neighbours on both sides, so a wheel step in either direction would have
        // changed the text.
        guitest::wheelAt(combo_, combo_->rect().center(), -1);
        QCOMPARE(combo_->currentText(), QStringLiteral("Юрий Никулин"));
        QVERIFY(other->hasFocus());

        combo_->setFocus();
        QTRY_VERIFY(combo_->hasFocus());
        // A turn of 1 moves towards the start of the list, here from row 4 to row 3.
        guitest::wheelAt(combo_, combo_->rect().center(), 1);
        QCOMPARE(combo_->currentText(),
                 combo_->itemText(combo_->findText(QStringLiteral("Юрий Никулин")) - 1));
    }

    void sortsInTheUsersLanguage() {
        // Code-point order would put Ё before А and Latin first; case is ignored.
        ActorCombo combo;
        // Ё is placed as if it were Е, so "ёлкин" follows "Ежов" because л comes after ж. The
        // batch and the single inserts below must agree on one order.
        combo.insertSorted(QStringList{"Жуков", "ёлкин", "Ежов", "абрамов", "Бойко", "Ёлкин"});
        combo.insertSorted(QStringLiteral("Андреев"));
        combo.insertSorted(QStringLiteral("ежов"));
        QCOMPARE(items(combo), (QStringList{"абрамов", "Андреев", "Бойко", "Ежов", "ежов", "ёлкин",
                                            "Ёлкин", "Жуков"}));
    }

    void equalItemsKeepTheirOrder() {
        ActorCombo combo;
        combo.insertSorted(QStringList{"Б", "а", "А"});
        // A new item goes after those equal to it: the batch gives а, А, Б, and this one lands
        // between А and Б. Duplicates are kept, not merged.
        combo.insertSorted(QStringLiteral("а"));
        QCOMPARE(items(combo), (QStringList{"а", "А", "а", "Б"}));
    }

    void insertingKeepsTheEditText_data() {
        QTest::addColumn<bool>("batch");
        QTest::newRow("one item") << false;
        QTest::newRow("many items") << true;
    }
    void insertingKeepsTheEditText() {
        QFETCH(bool, batch);
        ActorCombo empty;
        // Runs the same checks over both overloads of insertSorted(). The batch adds a second item
        // with "2" at its end, which sorts right after the first.
        const auto insert = [batch](ActorCombo& combo, const QString& actor) {
            if (batch)
                combo.insertSorted(QStringList{actor, actor + "2"});
            else
                combo.insertSorted(actor);
        };
        // Into an empty list: the first item must not become the edit text.
        insert(empty, QStringLiteral("Андрей Миронов"));
        QCOMPARE(empty.currentText(), QString());

        // While the user is typing, with a completion selected.
        guitest::type(combo_, QStringLiteral("вя"));
        // Created after the typing, so it counts only what the inserts cause. Text that was
        // changed and then put back would be counted too.
        QSignalSpy edits(combo_, &QComboBox::editTextChanged);
        // This item goes above the completed one and moves its row, from 1 to 2 or, for the batch,
        // to 3. The next goes below it. Neither may disturb the field.
        insert(*combo_, QStringLiteral("Аркадий Райкин"));
        insert(*combo_, QStringLiteral("Яковлев Юрий"));
        QCOMPARE(combo_->currentText(), QStringLiteral("Вячеслав Тихонов"));
        QCOMPARE(combo_->lineEdit()->selectedText(), QStringLiteral("чеслав Тихонов"));
        QCOMPARE(combo_->lineEdit()->cursorPosition(), 2);
        QCOMPARE(edits.count(), 0);
        // And completion goes on with the new list.
        combo_->setEditText(QString());
        // "а" alone would complete to "Андрей Миронов"; the second letter moves on to the inserted
        // item. In the batch case two items match, and the first in the list is taken.
        guitest::type(combo_, QStringLiteral("ар"));
        QCOMPARE(combo_->currentText(), QStringLiteral("Аркадий Райкин"));
    }

    void manyItemsAtOnceAreOneListChange() {
        // Loading a large catalog offers thousands of actors; the list must not be shifted
        // once for each of them.
        QStringList actors;
        // 7919 and 10000 have no common factor, so i * 7919 % 10000 gives each number from 0 to
        // 9999 once, in scattered order: 0, 7919, 5838 and so on. Five digits with leading zeros
        // make text order equal to number order.
        for (int i = 0; i < 10000; ++i)
            actors << QStringLiteral("Актёр %1").arg((i * 7919) % 10000, 5, 10, QLatin1Char('0'));
        QSignalSpy inserted(combo_->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(combo_->model(), &QAbstractItemModel::modelReset);
        combo_->insertSorted(actors);
        // One insertion of a block of rows or one reset of the model will do; the sum lets the
        // control use either.
        QCOMPARE(inserted.count() + reset.count(), 1);
        QCOMPARE(combo_->count(), kActors.size() + actors.size());
        // An independent check of the order with the system's locale. Neighbours may compare
        // equal, since names that differ only in case do.
        QCollator collator(QLocale::system());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (int i = 1; i < combo_->count(); ++i)
            QVERIFY2(collator.compare(combo_->itemText(i - 1), combo_->itemText(i)) <= 0,
                     qPrintable(combo_->itemText(i)));
        QCOMPARE(combo_->itemText(0), QStringLiteral("Актёр 00000"));
        QCOMPARE(combo_->currentText(), QString());
    }
};

BRELVO_GUI_TEST_MAIN(ActorComboTest)
#include "controls_actorcombo_test.moc"
