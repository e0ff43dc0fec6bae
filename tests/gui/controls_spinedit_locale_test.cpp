// The disk-count field: the characters it takes, stepping, and what leaving it does to
// numbers out of range. Run under two locales for the decimal separator.

#include "controls/spinedit.h"
#include "gui_input.h"
#include "gui_testmain.h"
#include "regional/regional.h"

#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>
#include <memory>

using controls::SpinEdit;

// Drives a number field inside a dialog with typed characters, keys, wheel turns and clicks, and
// compares both its text and the characters its key handler received. init() builds a new dialog
// before every test and every data row, and cleanup() destroys it, so the pointers and the
// collected characters are good for one run only. Most tests begin with focusSpin(), which sets a
// starting text and gives the field the focus. While being edited the text may be out of range or
// no number at all; stepping, or moving the focus to another field, is what brings a number into
// range.
class SpinEditTest : public QObject {
    Q_OBJECT

    // A dialog, where an Enter that travelled on would click the default button.
    std::unique_ptr<QDialog> window_;
    // The dialog owns these three through its layout, so they dangle once window_ is reset.
    SpinEdit* spin_ = nullptr;
    QLineEdit* other_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    // Characters passed to onKeyPress, in order, control codes included.
    QString handled_;

    // Sets the text directly instead of typing it, so a test can start from "1500" or "3,5" and
    // handled_ stays empty.
    void focusSpin(const QString& text) {
        spin_->setText(text);
        spin_->setFocus();
        QTRY_VERIFY(spin_->hasFocus());
        // Drops any selection that came with the focus and puts the cursor at the end; otherwise
        // the next typed character could replace the text.
        spin_->findChild<QLineEdit*>()->end(false);
    }

    // Asks the style where it draws an arrow and returns the middle of it in the field's own
    // coordinates. The option is filled by hand, with both arrows and the frame, because the style
    // works out the place from them.
    QPoint arrowButton(QStyle::SubControl button) {
        QStyleOptionSpinBox option;
        option.initFrom(spin_);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        option.frame = true;
        return spin_->style()->subControlRect(QStyle::CC_SpinBox, &option, button, spin_).center();
    }

private slots:
    void init() {
        window_ = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(window_.get());
        spin_ = new SpinEdit;
        other_ = new QLineEdit;
        defaultButton_ = new QPushButton(QStringLiteral("OK"));
        defaultButton_->setDefault(true);
        layout->addWidget(spin_);
        layout->addWidget(other_);
        layout->addWidget(defaultButton_);
        // The test object outlives each dialog, so characters from the previous run must be
        // cleared.
        handled_.clear();
        spin_->onKeyPress = [this](QChar& key) { handled_ += key; };
        QVERIFY(guitest::showActive(window_.get()));
    }
    void cleanup() { window_.reset(); }

    void startsAtOne() {
        SpinEdit fresh;
        QCOMPARE(fresh.text(), QStringLiteral("1"));
        QCOMPARE(fresh.minimum(), 1);
        QCOMPARE(fresh.maximum(), 999);
    }

    void takesOnlyNumberCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        // Taken from the locale in force, so the row types "1,5" under a comma locale and "1.5"
        // under a point one.
        const QString sep = regional::decimalSeparator();
        // Ten digits with a leading zero are accepted as they are: typing checks characters, not
        // the range.
        QTest::newRow("digits") << "0123456789"
                                << "0123456789";
        QTest::newRow("signs") << "+-"
                               << "+-";
        QTest::newRow("decimal separator") << "1" + sep + "5"
                                           << "1" + sep + "5";
        QTest::newRow("Latin letter") << "a"
                                      << "";
        QTest::newRow("Cyrillic letter") << "д"
                                         << "";
        QTest::newRow("space") << " "
                               << "";
        QTest::newRow("other punctuation") << "*/=e"
                                           << "";
        // The "x" and the space are dropped one by one while the digits around them stay, which
        // gives "123".
        QTest::newRow("mixed") << "1x2 3"
                               << "123";
    }
    void takesOnlyNumberCharacters() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        focusSpin(QString());
        guitest::type(spin_, typed);
        QCOMPARE(spin_->text(), text);
        // Refused characters never reach the handler.
        QCOMPARE(handled_, text);
    }

    void controlKeysWork() {
        focusSpin(QStringLiteral("12"));
        guitest::key(spin_, Qt::Key_A, Qt::ControlModifier);
        guitest::key(spin_, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12"));
        // Drops the selection made by Ctrl+A, so the paste adds to "12" and gives "1212" instead
        // of replacing it.
        guitest::key(spin_, Qt::Key_End);
        guitest::key(spin_, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(spin_->text(), QStringLiteral("1212"));
        guitest::key(spin_, Qt::Key_Backspace);
        QCOMPARE(spin_->text(), QStringLiteral("121"));
        guitest::key(spin_, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(spin_->text(), QStringLiteral("1212"));
        // Ctrl with a letter arrives as the letter's place in the alphabet: A is 1, C is 3, V is
        // 22 (hex 16) and Z is 26 (hex 1a). These and Backspace reach the handler although they
        // are not number characters; End adds nothing.
        QCOMPARE(handled_, QStringLiteral("\x01\x03\x16\b\x1a"));
        // Delete edits too, but types no character.
        guitest::key(spin_, Qt::Key_Home);
        guitest::key(spin_, Qt::Key_Delete);
        QCOMPARE(spin_->text(), QStringLiteral("212"));
        QCOMPARE(handled_, QStringLiteral("\x01\x03\x16\b\x1a"));
    }

    // Qt reports the main Enter and the keypad Enter as different keys, so both need a row.
    void enterIsRefusedAndGoesNoFurther_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Return") << Qt::Key_Return;
        QTest::newRow("keypad Enter") << Qt::Key_Enter;
    }
    void enterIsRefusedAndGoesNoFurther() {
        QFETCH(Qt::Key, key);
        QSignalSpy clicked(defaultButton_, &QPushButton::clicked);
        focusSpin(QStringLiteral("5"));
        guitest::key(spin_, key);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(window_->isVisible());
        QCOMPARE(handled_, QString());
        QCOMPARE(spin_->text(), QStringLiteral("5"));
    }

    void stepsWithinTheRange_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("result");
        QTest::newRow("up") << "5" << 1 << "6";
        QTest::newRow("down") << "5" << -1 << "4";
        QTest::newRow("up at the maximum") << "999" << 1 << "999";
        QTest::newRow("down at the minimum") << "1" << -1 << "1";
        // The step is taken first and the range applied after: 0 + 1 is 1. Applying the range
        // first would give 2.
        QTest::newRow("up from zero") << "0" << 1 << "1";
        QTest::newRow("up from above the range") << "1500" << 1 << "999";
        // 1500 - 1 is 1499, which comes down to 999, not 998.
        QTest::newRow("down from above the range") << "1500" << -1 << "999";
        QTest::newRow("down from below the range") << "-7" << -1 << "1";
        QTest::newRow("up from a sign") << "+8" << 1 << "9";
        // Text that is not a whole number counts as 1, so a step up gives 2.
        QTest::newRow("up from empty") << "" << 1 << "2";
        QTest::newRow("up from a lone minus") << "-" << 1 << "2";
        // Counted as 1, not as 3: 1 - 1 is 0, which the range lifts back to 1.
        QTest::newRow("down from a fraction") << "3,5" << -1 << "1";
    }
    void stepsWithinTheRange() {
        QFETCH(QString, text);
        QFETCH(int, steps);
        QFETCH(QString, result);
        // The sign of steps picks the key and the arrow; the wheel below takes the number itself.
        const Qt::Key key = steps > 0 ? Qt::Key_Up : Qt::Key_Down;
        const QStyle::SubControl button = steps > 0 ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;

        // One step with Ctrl as without (Qt's spin boxes would take ten).
        for (const Qt::KeyboardModifiers mods : {Qt::NoModifier, Qt::ControlModifier}) {
            focusSpin(text);
            guitest::key(spin_, key, mods);
            QCOMPARE(spin_->text(), result);

            // The key has already changed the text, so each way of stepping starts again from the
            // same one.
            focusSpin(text);
            guitest::wheelAt(spin_, spin_->rect().center(), steps, mods);
            QCOMPARE(spin_->text(), result);
        }

        focusSpin(text);
        guitest::mouse(QTest::MouseClick, spin_, arrowButton(button));
        QCOMPARE(spin_->text(), result);
        // Stepping types nothing.
        QCOMPARE(handled_, QString());
    }

    void wheelOverTheFieldWithoutTheFocusDoesNothing() {
        spin_->setText(QStringLiteral("5"));
        // The focus is moved away explicitly and waited for, since a field that has it would step.
        other_->setFocus();
        QTRY_VERIFY(other_->hasFocus());
        guitest::wheelAt(spin_, spin_->rect().center(), 1);
        guitest::wheelAt(spin_, arrowButton(QStyle::SC_SpinBoxUp), -1);
        QCOMPARE(spin_->text(), QStringLiteral("5"));
        QVERIFY(other_->hasFocus());
    }

    void pageKeysDoNotStep() {
        focusSpin(QStringLiteral("5"));
        guitest::key(spin_, Qt::Key_PageUp);
        guitest::key(spin_, Qt::Key_PageDown);
        QCOMPARE(spin_->text(), QStringLiteral("5"));
    }

    void leavingBringsNumbersIntoRange_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("zero") << "0"
                              << "1";
        QTest::newRow("negative") << "-5"
                                  << "1";
        QTest::newRow("above") << "1500"
                               << "999";
        // Too long for any built-in integer type, yet it must still end at the maximum like a
        // smaller number above the range.
        QTest::newRow("far above") << QString(40, u'9') << "999";
        QTest::newRow("in range") << "999"
                                  << "999";
        // The value 7 is in range, so the text is left as typed and not rewritten as "7".
        QTest::newRow("leading zeros kept") << "007"
                                            << "007";
        QTest::newRow("sign kept") << "+5"
                                   << "+5";
        // Leaving does not touch text that is no whole number, whereas stepping would count it as
        // 1.
        QTest::newRow("lone minus") << "-"
                                    << "-";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("fraction") << "1" + QString(regional::decimalSeparator()) + "5"
                                  << "1" + QString(regional::decimalSeparator()) + "5";
    }
    void leavingBringsNumbersIntoRange() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        focusSpin(QString());
        // Typed rather than set, so the text goes through the character filter as a user's would.
        guitest::type(spin_, text);
        guitest::key(spin_, Qt::Key_Tab);
        // The correction comes with the loss of focus, so the text is read only after the other
        // field has it.
        QTRY_VERIFY(other_->hasFocus());
        QCOMPARE(spin_->text(), result);
    }

    void anotherWindowDoesNotCountAsLeaving() {
        focusSpin(QStringLiteral("1500"));
        QWidget elsewhere;
        // Activating another window takes the keyboard away as well, but the number stays
        // unfinished as typed, so the user can come back to it.
        QVERIFY(guitest::showActive(&elsewhere));
        QCOMPARE(spin_->text(), QStringLiteral("1500"));
    }

    void holdsAtMost999Characters() {
        // The limit is on the length of the text, not its value, and it holds for text set from
        // code too: 1200 digits are cut to 999.
        spin_->setText(QString(1200, u'7'));
        QCOMPARE(spin_->text().size(), 999);
    }
};

BRELVO_GUI_TEST_MAIN(SpinEditTest)
#include "controls_spinedit_locale_test.moc"
