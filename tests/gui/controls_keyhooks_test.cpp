// The key-press handlers and the default button as the main window uses them: which keys
// reach a handler, in what order, and what Enter clicks.

#include "controls/actorcombo.h"
#include "controls/keyhooks.h"
#include "controls/memo.h"
#include "gui_input.h"
#include "gui_testmain.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <map>
#include <memory>

using controls::setDefaultButton;
using controls::setKeyPressHandler;

// A main window with the kinds of fields the catalog window has and two buttons, each
// field recording what its handler saw and the field's text at that moment.
class KeyHooksTest : public QObject {
    Q_OBJECT

    struct Seen {
        // Holds the characters in the order the handler got them. It stays empty for a field whose
        // handler never ran.
        QString keys;
        // Runs parallel to keys: entry i is the field's text at the moment character i reached the
        // handler.
        QStringList textsBefore;
    };

    // Owns the whole widget tree through its central widget, so the raw pointers below are valid
    // only from init() to cleanup().
    std::unique_ptr<QMainWindow> window_;
    QLineEdit* edit_ = nullptr;
    controls::ActorCombo* combo_ = nullptr;
    controls::Memo* memo_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* change_ = nullptr;
    // Keyed by widget address. A later test's widgets can land on the same addresses, so init()
    // empties the map before building new ones.
    std::map<QWidget*, Seen> seen_;

    // Field keeps the pointer's concrete type so that the text callback can call that class's own
    // getter. The handler only copies the character and leaves the reference as it was, so
    // recording does not alter what the field receives.
    template <class Field, class Text> void record(Field* field, Text text) {
        setKeyPressHandler(field, [this, field, text](QChar& key) {
            seen_[field].keys += key;
            seen_[field].textsBefore << text(field);
        });
    }
    void recordAll() {
        record(edit_, [](QLineEdit* e) { return e->text(); });
        record(combo_, [](QComboBox* c) { return c->currentText(); });
        record(memo_, [](QPlainTextEdit* m) { return m->toPlainText(); });
    }
    // Looking up a field that saw nothing inserts an empty entry, so the answer is then an empty
    // string and tests can compare against QString().
    QString keysSeen(QWidget* field) { return seen_[field].keys; }

private slots:
    void init() {
        seen_.clear();
        window_ = std::make_unique<QMainWindow>();
        auto* panel = new QWidget;
        auto* layout = new QVBoxLayout(panel);
        edit_ = new QLineEdit;
        combo_ = new controls::ActorCombo;
        combo_->insertSorted(QStringList{"Андрей Миронов", "Вячеслав Тихонов"});
        memo_ = new controls::Memo;
        add_ = new QPushButton(QStringLiteral("Добавить"));
        change_ = new QPushButton(QStringLiteral("Изменить"));
        for (QWidget* w : std::initializer_list<QWidget*>{edit_, combo_, memo_, add_, change_})
            layout->addWidget(w);
        // Makes the window the owner of the panel and, through it, of all five widgets.
        window_->setCentralWidget(panel);
        // The tests wait for widgets to gain the focus, which needs an active window.
        QVERIFY(guitest::showActive(window_.get()));
    }
    void cleanup() { window_.reset(); }

    void handlerSeesEveryTypedCharacterBeforeTheField_data() {
        // The rows carry a number, not a pointer: Qt Test builds the table before init() runs,
        // when this test's widgets do not exist yet.
        QTest::addColumn<int>("field");
        QTest::newRow("line edit") << 0;
        QTest::newRow("combo box") << 1;
        QTest::newRow("memo") << 2;
    }
    void handlerSeesEveryTypedCharacterBeforeTheField() {
        QFETCH(int, field);
        recordAll();
        QWidget* target = QList<QWidget*>{edit_, combo_, memo_}[field];
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());

        guitest::type(target, QStringLiteral("Ая 1."));
        QCOMPARE(keysSeen(target), QStringLiteral("Ая 1."));
        // The handler ran before the field took the character.
        QCOMPARE(seen_[target].textsBefore.value(0), QString());

        // Control characters count; keys that type nothing do not.
        seen_[target] = {};
        for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Escape})
            guitest::key(target, key);
        // A control character is the letter's place in the alphabet: C is the 3rd letter and gives
        // \x03, V the 22nd and gives \x16, Z the 26th and gives \x1a.
        for (Qt::Key key : {Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_A, Qt::Key_Z})
            guitest::key(target, key, Qt::ControlModifier);
        for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
                            Qt::Key_F2, Qt::Key_Shift, Qt::Key_Insert})
            guitest::key(target, key);
        // Two characters from the plain keys, then five from the Ctrl letters, in the order sent.
        // The eight keys of the last loop add nothing.
        QCOMPARE(keysSeen(target), QStringLiteral("\b\x1b\x03\x16\x18\x01\x1a"));
    }

    void ctrlLetterIsAControlCharacterWhateverTextItCarries() {
        // Some window systems attach the plain letter to Ctrl+letter.
        recordAll();
        edit_->setFocus();
        QTRY_VERIFY(edit_->hasFocus());
        // The event is sent with "c" as its explicit text, so the handler can get \x03 only if the
        // text is overridden because of Ctrl.
        QTest::sendKeyEvent(QTest::Click, guitest::windowOf(edit_), Qt::Key_C, QStringLiteral("c"),
                            Qt::ControlModifier);
        QCOMPARE(keysSeen(edit_), QStringLiteral("\x03"));
    }

    void handlerCanSwallowAKey() {
        // The handler gets the character by reference, and setting it to a null QChar drops the
        // key. Of "axb" the field therefore takes only "a" and "b".
        setKeyPressHandler(edit_, [](QChar& key) {
            if (key == u'x')
                key = QChar();
        });
        edit_->setFocus();
        QTRY_VERIFY(edit_->hasFocus());
        guitest::type(edit_, QStringLiteral("axb"));
        QCOMPARE(edit_->text(), QStringLiteral("ab"));
    }

    void enterClicksTheDefaultButtonOnly_data() {
        QTest::addColumn<bool>("buttonFirst");
        QTest::addColumn<int>("field");
        // Both calls act on the same fields, so each order of making them is tried: Enter must
        // reach the button, and not the handler, either way.
        for (bool first : {true, false}) {
            const char* order = first ? "default button set first" : "handler set first";
            QTest::addRow("line edit, %s", order) << first << 0;
            QTest::addRow("combo box, %s", order) << first << 1;
        }
    }
    void enterClicksTheDefaultButtonOnly() {
        QFETCH(bool, buttonFirst);
        QFETCH(int, field);
        QWidget* target = QList<QWidget*>{edit_, combo_}[field];
        if (buttonFirst)
            setDefaultButton(add_, {edit_, combo_});
        recordAll();
        if (!buttonFirst)
            setDefaultButton(add_, {edit_, combo_});
        QSignalSpy added(add_, &QPushButton::clicked);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());

        guitest::type(target, QStringLiteral("ж"));
        guitest::key(target, Qt::Key_Return);
        guitest::key(target, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(added.count(), 2);
        // Both Enters clicked the button without passing through the handler, so only the letter
        // is recorded.
        QCOMPARE(keysSeen(target), QStringLiteral("ж"));

        // With Shift, Ctrl or Alt Enter is an ordinary key of the field.
        guitest::key(target, Qt::Key_Return, Qt::ShiftModifier);
        guitest::key(target, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(added.count(), 2);
        // Each modified Enter reaches the handler as \r, and the click count above stays at 2.
        QCOMPARE(keysSeen(target), QStringLiteral("ж\r\r"));
    }

    void disabledDefaultButtonIsNotClicked() {
        setDefaultButton(add_, {edit_});
        recordAll();
        // Disabled after it was made the default button, so its state has to count at the moment
        // Enter is pressed.
        add_->setEnabled(false);
        QSignalSpy added(add_, &QPushButton::clicked);
        edit_->setFocus();
        QTRY_VERIFY(edit_->hasFocus());
        guitest::key(edit_, Qt::Key_Return);
        QCOMPARE(added.count(), 0);
        // Enter is not handed back to the handler just because the button could not be clicked.
        QCOMPARE(keysSeen(edit_), QString());
    }

    void enterInTheMemoStartsALineAndClicksNothing() {
        // The memo is not among the listed fields, so its Enter stays its own.
        setDefaultButton(add_, {edit_, combo_});
        recordAll();
        QSignalSpy added(add_, &QPushButton::clicked);
        memo_->setFocus();
        QTRY_VERIFY(memo_->hasFocus());
        guitest::type(memo_, QStringLiteral("раз"));
        guitest::key(memo_, Qt::Key_Return);
        guitest::type(memo_, QStringLiteral("два"));
        QCOMPARE(memo_->toPlainText(), QStringLiteral("раз\nдва"));
        // The handler sees Enter as \r, while the memo's text holds the new line as \n.
        QCOMPARE(keysSeen(memo_), QStringLiteral("раз\rдва"));
        QCOMPARE(added.count(), 0);
    }

    void enterWithTheListOpenOnlyClosesIt() {
        setDefaultButton(add_, {combo_});
        recordAll();
        QSignalSpy added(add_, &QPushButton::clicked);
        combo_->setFocus();
        QTRY_VERIFY(combo_->hasFocus());
        combo_->showPopup();
        QTRY_VERIFY(combo_->view()->isVisible());
        // The next lines use the active popup, so a visible list view alone is not enough to go
        // on.
        QTRY_VERIFY(QApplication::activePopupWidget());

        // The popup has the keyboard now; Enter picks the highlighted item and closes it.
        QWidget* popup = QApplication::activePopupWidget();
        // The key goes to the popup's focus widget if it has one, otherwise to the popup itself.
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Return);
        QTRY_VERIFY(!combo_->view()->isVisible());
        QCOMPARE(added.count(), 0);
        QCOMPARE(keysSeen(combo_), QString());

        // Closed again, Enter is the default button's.
        guitest::key(combo_, Qt::Key_Return);
        QCOMPARE(added.count(), 1);
    }

    // Enter alone clicks the focused button; with Shift, Ctrl or Alt it clicks nothing.
    void focusedButtonTakesEnterAndSpace_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<int>("clicks");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("Enter") << Qt::Key_Return << none << 1;
        // The keypad modifier only says where the key sits and does not count as Shift, Ctrl or
        // Alt. The cast is needed because the column holds the flags type, not the single enum
        // value.
        QTest::newRow("keypad Enter")
            << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
        QTest::newRow("Space") << Qt::Key_Space << none << 1;
        QTest::newRow("Escape") << Qt::Key_Escape << none << 0;
        QTest::newRow("Shift+Enter")
            << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0;
        QTest::newRow("Ctrl+Enter")
            << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
        QTest::newRow("Alt+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::AltModifier) << 0;
        QTest::newRow("Ctrl+keypad Enter")
            << Qt::Key_Enter << (Qt::KeypadModifier | Qt::ControlModifier) << 0;
    }
    void focusedButtonTakesEnterAndSpace() {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(int, clicks);
        // Another button is the default here, so a click on it would show that Enter bypassed the
        // focused one.
        setDefaultButton(add_, {edit_, combo_});
        controls::setEnterClicksFocusedButton({add_, change_});
        QSignalSpy added(add_, &QPushButton::clicked);
        QSignalSpy changed(change_, &QPushButton::clicked);
        change_->setFocus();
        QTRY_VERIFY(change_->hasFocus());
        guitest::key(change_, key, mods);
        QCOMPARE(changed.count(), clicks);
        QCOMPARE(added.count(), 0);
        // None of the keys, Escape included, may close the window.
        QVERIFY(window_->isVisible());
    }
};

BRELVO_GUI_TEST_MAIN(KeyHooksTest)
#include "controls_keyhooks_test.moc"
