// The date-given field: its eight-character text, setting it from a stored date, and the
// check of a changed date when the field is left. Run under two locales, whose date
// separators differ ("." and "/").

#include "controls/keyhooks.h"
#include "controls/maskdateedit.h"
#include "gui_input.h"
#include "gui_testmain.h"
#include "regional/regional.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <memory>

using controls::MaskDateEdit;

namespace {

const QString kInputError =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes.");

// A date written with "." in place of the separator.
QString withSeparator(QString text, QChar separator) {
    return text.replace(u'.', separator);
}

} // namespace

class MaskDateEditTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    MaskDateEdit* date_ = nullptr;
    QLineEdit* other_ = nullptr;
    QPushButton* button_ = nullptr;
    QChar sep_;

    QString local(const QString& text) { return withSeparator(text, sep_); }

    void enter() {
        date_->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(date_->hasFocus());
        date_->home(false);
    }

    // The offscreen platform activates no window when a modal one closes; a window manager
    // gives the keyboard back to the main window, whose focus widget then gets it.
    void backFromTheBox() {
        QCOMPARE(window_->focusWidget(), date_);
        QVERIFY(guitest::showActive(window_.get()));
    }

private slots:
    void initTestCase() {
        sep_ = regional::dateSeparator();
        qInfo() << "date separator" << sep_;
    }
    void init() {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        date_ = new MaskDateEdit(sep_);
        other_ = new QLineEdit;
        button_ = new QPushButton(QStringLiteral("Добавить"));
        layout->addWidget(date_);
        layout->addWidget(other_);
        layout->addWidget(button_);
        QVERIFY(guitest::showActive(window_.get()));
    }
    void cleanup() { window_.reset(); }

    void untouchedFieldReadsAsEmptyPositions() {
        QCOMPARE(date_->maskedText(), local("  .  .  "));
        date_->setFromStored(local("12.02.03"));
        date_->clearPositions();
        QCOMPARE(date_->maskedText(), local("  .  .  "));
    }

    // The user sees "_" in every unfilled position; the text the program reads and stores
    // has a space there.
    void unfilledPositionsShowAsUnderscores_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("untouched") << ""
                                   << ""
                                   << "__.__.__"
                                   << "  .  .  ";
        QTest::newRow("a day typed") << ""
                                     << "7"
                                     << "7_.__.__"
                                     << "7 .  .  ";
        QTest::newRow("a full date typed") << ""
                                           << "010304"
                                           << "01.03.04"
                                           << "01.03.04";
        QTest::newRow("stored with empty positions") << " 1. 2.03"
                                                     << ""
                                                     << "_1._2.03"
                                                     << " 1. 2.03";
        QTest::newRow("stored without a year") << "1.02."
                                               << ""
                                               << "_1.02.__"
                                               << " 1.02.  ";
    }
    void unfilledPositionsShowAsUnderscores() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        date_->setFromStored(local(stored));
        enter();
        guitest::type(date_, typed);
        QCOMPARE(date_->displayText(), local(shown));
        QCOMPARE(date_->maskedText(), local(text));
    }

    // A date given can be taken back: a field emptied of every digit is no date, and may
    // be left.
    void emptiedDateMayBeLeft() {
        date_->setFromStored(local("12.02.03"));
        enter();
        guitest::key(date_, Qt::Key_End);
        for (int i = 0; i < 8; ++i)
            guitest::key(date_, Qt::Key_Backspace);
        QCOMPARE(date_->maskedText(), local("  .  .  "));
        QVERIFY(date_->isModified());
        guitest::OnModal box([](QWidget* modal) { modal->close(); });
        guitest::key(date_, Qt::Key_Tab);
        QTRY_VERIFY(other_->hasFocus());
        QVERIFY(guitest::settle());
        QCOMPARE(box.count(), 0);
        QCOMPARE(date_->maskedText(), local("  .  .  "));
    }

    // The check that leaving the field makes, for a command that takes the date while the
    // focus stays in the field (Enter clicking the default button).
    void validateEditChecksAsLeavingDoes_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a day typed") << ""
                                     << "7" << false;
        QTest::newRow("one year digit typed") << ""
                                              << "01030" << false;
        QTest::newRow("a full date typed") << ""
                                           << "010304" << true;
        QTest::newRow("nothing typed") << ""
                                       << "" << true;
        QTest::newRow("a stored date without a year, unchanged") << "1.02."
                                                                 << "" << true;
    }
    void validateEditChecksAsLeavingDoes() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        date_->setFromStored(local(stored));
        enter();
        guitest::type(date_, typed);
        QString shown;
        guitest::OnModal box([&](QWidget* modal) {
            shown = qobject_cast<QMessageBox*>(modal)->text();
            modal->close();
        });
        QCOMPARE(date_->validateEdit(), valid);
        QVERIFY(guitest::settle());
        QCOMPARE(box.count(), valid ? 0 : 1);
        if (!valid) {
            QCOMPARE(shown, kInputError);
            backFromTheBox();
            QVERIFY(date_->hasFocus());
            // Still the same entry: Escape restores what the field held before.
            guitest::key(date_, Qt::Key_Escape);
            QCOMPARE(date_->maskedText(), local("  .  .  "));
        }
    }

    void typedDigitsFillThePositions_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("full date") << "120203"
                                   << "12.02.03";
        QTest::newRow("day only") << "1"
                                  << "1 .  .  ";
        QTest::newRow("letters refused") << "1a2b"
                                         << "12.  .  ";
    }
    void typedDigitsFillThePositions() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        enter();
        guitest::type(date_, typed);
        QCOMPARE(date_->maskedText(), local(text));
    }

    void setFromStoredRestoresThePositions_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty date, trimmed") << ".  ."
                                             << "  .  .  ";
        QTest::newRow("empty text") << ""
                                    << "  .  .  ";
        QTest::newRow("full date") << "12.02.03"
                                   << "12.02.03";
        QTest::newRow("first position empty, trimmed") << "1.02.03"
                                                       << " 1.02.03";
        QTest::newRow("single digits") << "1.2.03"
                                       << " 1. 2.03";
        QTest::newRow("empty day and month") << ".  .03"
                                             << "  .  .03";
        QTest::newRow("inner empty position") << "1 . 2.03"
                                              << "1 . 2.03";
        QTest::newRow("untrimmed") << "  .  .  "
                                   << "  .  .  ";
        QTest::newRow("four-digit year") << "12.02.2003"
                                         << "12.02.03";
    }
    void setFromStoredRestoresThePositions() {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        date_->setFromStored(local(stored));
        QCOMPARE(date_->maskedText(), local(text));
    }

    // A catalog from another PC, or from before the regional settings changed, holds dates
    // with other separators: the field aligns them on the two that the stored text has,
    // shows and stores them with its own, and stores back what it cannot show as it was,
    // as long as the user does not edit it. In the table "|" stands for the field's own
    // separator.
    void storedUnderOtherSeparators_data() {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown"); // empty: shown as best it reads
        QTest::addColumn<QString>("storedBack");
        const struct {
            const char* name;
            const char* stored;
            const char* shown;
            const char* back;
        } forms[] = {
            {"dots", "02.02.24", "02|02|24", "02|02|24"},
            {"dots, empty positions, trimmed", "2. 2.24", "_2|_2|24", " 2| 2|24"},
            {"dots, no date, trimmed", ".  .", "__|__|__", "  |  |  "},
            {"dots, no date, untrimmed", "  .  .  ", "__|__|__", "  |  |  "},
            {"slashes", "02/02/24", "02|02|24", "02|02|24"},
            {"dashes", "02-02-24", "02|02|24", "02|02|24"},
            {"dashes, a day alone, trimmed", "7-  -", "_7|__|__", " 7|  |  "},
            {"two different marks", "02.02/24", "02|02|24", "02|02|24"},
            {"nothing at all", "", "__|__|__", "  |  |  "},
            {"no separators", "020224", "", "020224"},
            {"three separators", "1.2.3.4", "", "1.2.3.4"},
            {"letters", "abc", "", "abc"},
            {"a part of three digits", "123.4.05", "23|_4|05", "123.4.05"},
        };
        for (QChar separator : {u'.', u'/', u'-'}) {
            for (const auto& f : forms) {
                QTest::newRow(qPrintable(QStringLiteral("%1 under \"%2\"").arg(f.name).arg(separator)))
                    << separator << QString::fromUtf8(f.stored)
                    << QString::fromUtf8(f.shown).replace(u'|', separator)
                    << QString::fromUtf8(f.back).replace(u'|', separator);
            }
        }
    }
    void storedUnderOtherSeparators() {
        QFETCH(QChar, separator);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, storedBack);
        auto* field = new MaskDateEdit(separator, window_.get());
        window_->layout()->addWidget(field);
        field->setFromStored(stored);
        if (!shown.isEmpty())
            QCOMPARE(field->displayText(), shown);
        QCOMPARE(field->textToStore(), storedBack);

        // Edited, the field stores what it shows; Escape undoes the edit, and with it that.
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        field->home(false);
        guitest::type(field, QStringLiteral("1"));
        QCOMPARE(field->displayText().front(), QChar(u'1'));
        QCOMPARE(field->textToStore(), field->maskedText());
        guitest::key(field, Qt::Key_Escape);
        QCOMPARE(field->textToStore(), storedBack);
        field->clearPositions();
        QCOMPARE(field->textToStore(), QStringLiteral("  |  |  ").replace(u'|', separator));
    }

    void leavingAnIncompleteChangedDateIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("day only") << "1";
        QTest::newRow("one year digit") << "12025";
    }
    void leavingAnIncompleteChangedDateIsRefused() {
        QFETCH(QString, typed);
        date_->setFromStored(local("01.01.01"));
        date_->clearPositions();
        enter();
        guitest::type(date_, typed);
        const QString typedText = date_->maskedText();

        QString shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        guitest::OnModal closer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            shown = box->text();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
        guitest::key(date_, Qt::Key_Tab);
        QTRY_VERIFY(closer.done());
        QCOMPARE(shown, kInputError);
        QCOMPARE(icon, QMessageBox::Critical);
        backFromTheBox();
        QVERIFY(guitest::settle()); // a second box would have been queued by now
        QCOMPARE(closer.count(), 1);
        QVERIFY(date_->hasFocus());
        QVERIFY(!other_->hasFocus());
        QCOMPARE(date_->maskedText(), typedText);

        // Escape brings back what the field held when the user came in, and then the
        // field may be left.
        guitest::key(date_, Qt::Key_Escape);
        QCOMPARE(date_->maskedText(), local("  .  .  "));
        guitest::key(date_, Qt::Key_Tab);
        QTRY_VERIFY(other_->hasFocus());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aClickElsewhereIsRefusedAndLost_data() {
        QTest::addColumn<bool>("releasedAfterTheBox");
        QTest::newRow("quick click") << false;
        QTest::newRow("button held while the box shows") << true;
    }
    void aClickElsewhereIsRefusedAndLost() {
        QFETCH(bool, releasedAfterTheBox);
        QSignalSpy clicked(button_, &QPushButton::clicked);
        enter();
        guitest::type(date_, QStringLiteral("1"));
        guitest::OnModal closer([](QWidget* modal) {
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
        const QPoint centre = button_->rect().center();
        if (releasedAfterTheBox) {
            guitest::mouse(QTest::MousePress, button_, centre);
            QTRY_VERIFY(closer.done());
            backFromTheBox();
            guitest::mouse(QTest::MouseRelease, button_, centre);
        } else {
            guitest::mouse(QTest::MouseClick, button_, centre);
            QTRY_VERIFY(closer.done());
            backFromTheBox();
        }
        QCOMPARE(closer.count(), 1);
        QVERIFY(date_->hasFocus());
        QCOMPARE(clicked.count(), 0);
        // The next click counts again.
        guitest::key(date_, Qt::Key_Escape);
        guitest::mouse(QTest::MouseClick, button_, button_->rect().center());
        QCOMPARE(clicked.count(), 1);
    }

    void leavingWithoutAChangeIsNotChecked() {
        // A stored date without a year, set by the program, is not the user's change.
        date_->setFromStored(local("1.02."));
        enter();
        guitest::key(date_, Qt::Key_Right);
        guitest::key(date_, Qt::Key_Tab);
        QTRY_VERIFY(other_->hasFocus());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void anotherWindowDoesNotCountAsLeaving() {
        enter();
        guitest::type(date_, QStringLiteral("1"));
        {
            QWidget elsewhere;
            guitest::OnModal box([](QWidget* modal) { modal->close(); });
            QVERIFY(guitest::showActive(&elsewhere));
            QVERIFY(guitest::settle());
            QCOMPARE(box.count(), 0);
        }
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QTRY_VERIFY(date_->hasFocus());
        // Coming back is no new entry: Escape still restores the text from before.
        guitest::key(date_, Qt::Key_Escape);
        QCOMPARE(date_->maskedText(), local("  .  .  "));
    }

    void completeDateMayBeLeft() {
        enter();
        guitest::type(date_, QStringLiteral("010304"));
        QCOMPARE(date_->maskedText(), local("01.03.04"));
        guitest::key(date_, Qt::Key_Tab);
        QTRY_VERIFY(other_->hasFocus());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void escapeInAnUnchangedFieldDoesNothing() {
        date_->setFromStored(local("12.02.03"));
        QString keys;
        controls::setKeyPressHandler(date_, [&keys](QChar& key) { keys += key; });
        enter();
        guitest::key(date_, Qt::Key_Escape);
        QCOMPARE(date_->maskedText(), local("12.02.03"));
        // The key-press handler sees Escape in either case, as any typed character.
        QCOMPARE(keys, QStringLiteral("\x1b"));
    }
};

BRELVO_GUI_TEST_MAIN(MaskDateEditTest)
#include "controls_maskdateedit_locale_test.moc"
