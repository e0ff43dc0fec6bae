// The program's two message windows and the application object that shows what escapes a
// handler.

#include "controls/application.h"
#include "controls/dialogs.h"
#include "gui_input.h"
#include "gui_testmain.h"
#include "platform/errors.h"
#include "regional/regional.h"

#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with this macro, while Clang answers through __has_feature. That
// question sits in a nested #if because a preprocessor without __has_feature could not parse the
// call.
#define BRELVO_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRELVO_LEAK_CHECKER 1
#endif
#endif
#ifdef BRELVO_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Qt's widget libraries are built without exception cleanups, so a failure unwinding
// through them leaks the copies of the event they were delivering, a few hundred bytes
// each time. That is Qt's to fix, not ours; the leak checker looks away meanwhile.
class QtUnwindingLeaks {
public:
#ifdef BRELVO_LEAK_CHECKER
    QtUnwindingLeaks() {
        // Allocations this thread makes from here until the matching __lsan_enable() are not
        // reported as leaks. The calls must pair up, which is why they are tied to an object's
        // lifetime.
        __lsan_disable();
    }
    ~QtUnwindingLeaks() {
        __lsan_enable();
    }
#else
    // The deleted copy constructor below suppresses the implicit default one, so builds without
    // the leak checker must declare their own for the tests' qtLeaks objects to compile.
    QtUnwindingLeaks() {}
#endif
    // A copy would call __lsan_enable() a second time for a single __lsan_disable().
    QtUnwindingLeaks(const QtUnwindingLeaks&) = delete;
    QtUnwindingLeaks& operator=(const QtUnwindingLeaks&) = delete;
};

// What a message window showed, read while it was open.
struct Shown {
    // The exact class from the meta-object, which tells a plain QDialog from a QMessageBox.
    QString className;
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Includes the window frame and is in screen coordinates, as the check for centring needs.
    QRect geometry;
    // Filled for windows other than QMessageBox; for the error box it stays a null rectangle.
    QRect labelGeometry;
    Qt::TextFormat format = Qt::AutoText;
    // Kept only to be compared with the address of the expected dialog.
    QWidget* parent = nullptr;
    // Set by showAndRead() after dismiss has run. A direct call of readMessage() leaves it false.
    bool stillOpenAfterKey = false;
};

Shown readMessage(QWidget* modal) {
    Shown shown;
    shown.className = modal->metaObject()->className();
    shown.title = modal->windowTitle();
    shown.geometry = modal->frameGeometry();
    shown.parent = modal->parentWidget();
    // Buttons may carry & as a shortcut mark, so "&OK" is recorded as "OK".
    for (auto* button : modal->findChildren<QPushButton*>())
        shown.buttons << button->text().remove(u'&');
    // A QMessageBox reports its own text and icon. Any other window is read through the first
    // label found in it, and one without a label leaves the text empty.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        shown.text = box->text();
        shown.icon = box->icon();
        shown.format = box->textFormat();
    } else if (auto* label = modal->findChild<QLabel*>()) {
        shown.text = label->text();
        shown.format = label->textFormat();
        shown.labelGeometry = label->geometry();
    }
    return shown;
}

// Shows a message with fn and reads it, then closes it with dismiss.
Shown showAndRead(const std::function<void()>& fn, const std::function<void(QWidget*)>& dismiss) {
    Shown shown;
    // Must exist before fn() is called: fn() does not return while the message is open, so the
    // reading and closing happen in this handler, inside that call.
    guitest::OnModal reader([&](QWidget* modal) {
        shown = readMessage(modal);
        dismiss(modal);
        // Set after readMessage(), whose result replaces the whole structure.
        shown.stillOpenAfterKey = modal->isVisible();
        // A window that ignored dismiss is closed here so that fn() can return. The test then
        // fails on the recorded flag instead of hanging.
        if (shown.stillOpenAfterKey)
            modal->close();
    });
    fn();
    return shown;
}

void pressOk(QWidget* modal) {
    guitest::key(modal, Qt::Key_Return);
}

// Fails in its own event handler, after the click.
class FailingButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Does nothing by default, so a button whose failure comes from a slot can leave it unset;
    // calling an empty std::function would throw an exception of its own.
    std::function<void()> fail = [] {};

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The base class finishes the click first and emits clicked(). If a connected slot throws,
        // the exception leaves from this line and fail() is not reached.
        QPushButton::mouseReleaseEvent(event);
        fail();
    }
};

} // namespace

// The tests have no shared window. Since a modal call blocks its caller, most of them install a
// guitest::OnModal handler first, open the window, let the handler read and close it, and check
// the recorded values afterwards.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    // The rows mark a boundary in character order. A line break, a space, "-" and "." at the end
    // leave the text alone, while "/", which directly follows "." in ASCII, gets a period, as do
    // digits, "?" and Cyrillic letters. Empty text stays empty.
    void withPeriod_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "File access denied"
                               << "File access denied.";
        QTest::newRow("Cyrillic") << "Файл не найден"
                                  << "Файл не найден.";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("ends with a period") << "Done."
                                            << "Done.";
        QTest::newRow("ends with a digit") << "I/O error 32"
                                           << "I/O error 32.";
        QTest::newRow("ends with a space") << "Oops "
                                           << "Oops ";
        QTest::newRow("ends with a minus") << "a-"
                                           << "a-";
        QTest::newRow("ends with a slash") << "a/"
                                           << "a/.";
        QTest::newRow("ends with a question mark") << "Why?"
                                                   << "Why?.";
        QTest::newRow("ends with a line break") << "two\nlines\n"
                                                << "two\nlines\n";
    }
    void withPeriod() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(controls::withPeriod(text), shown);
    }

    void errorBoxIsTheStopBox() {
        const Shown shown = showAndRead([] { controls::showErrorBox("Disk full"); }, pressOk);
        QCOMPARE(shown.className, QStringLiteral("QMessageBox"));
        QCOMPARE(shown.title, regional::applicationTitle());
        // The caller's text has no period; the box adds it as withPeriod() does. showMessage()
        // adds none.
        QCOMPARE(shown.text, QStringLiteral("Disk full."));
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.buttons, QStringList{"OK"});
        QCOMPARE(shown.format, Qt::PlainText);
        QVERIFY(!shown.stillOpenAfterKey);
    }

    void messageShowsItsTextUnchanged() {
        // The tags and the final "!" would reveal a change: rich text would show bold letters
        // instead of the tags.
        const QString text = QStringLiteral("Введите <b>название</b> фильма!");
        const Shown shown = showAndRead([&] { controls::showMessage(text); }, pressOk);
        QCOMPARE(shown.className, QStringLiteral("QDialog"));
        QCOMPARE(shown.title, regional::applicationTitle());
        QCOMPARE(shown.text, text);
        // text() returns the tags in any format, so only the format proves that the user sees them
        // as typed.
        QCOMPARE(shown.format, Qt::PlainText);
        QCOMPARE(shown.buttons, QStringList{"OK"});
        QVERIFY(!shown.stillOpenAfterKey);
        // Centred on the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // One pixel of tolerance allows for rounding when the window and the screen differ by an
        // odd number of pixels.
        QVERIFY(qAbs(shown.geometry.center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(shown.geometry.center().y() - screen.center().y()) <= 1);
        // A short text stays on one line: two would take twice a line's height.
        const int line = QFontMetrics(QApplication::font()).height();
        QVERIFY2(shown.labelGeometry.height() >= line && shown.labelGeometry.height() < 2 * line,
                 qPrintable(QString::number(shown.labelGeometry.height())));
    }

    void longMessageWrapsAtHalfTheScreen() {
        // 25 characters repeated 20 times make 500, far too many for one line in half a screen.
        const QString text = QString("Очень длинное сообщение, ").repeated(20);
        const Shown shown = showAndRead([&] { controls::showMessage(text); }, pressOk);
        const int half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
        QVERIFY(shown.labelGeometry.width() <= half);
        // Breaking between words leaves some of the width unused, so a range is checked. On a
        // screen 1920 wide, half is 960 and the label must be wider than 720.
        QVERIFY(shown.labelGeometry.width() > half * 3 / 4);
        QVERIFY(shown.labelGeometry.height() > 2 * QFontMetrics(QApplication::font()).height());
    }

    void everyWayOfClosingTheMessagePressesOk_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Enter") << 0;
        // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return, so each needs
        // its own row.
        QTest::newRow("keypad Enter") << 1;
        QTest::newRow("Escape") << 2;
        QTest::newRow("close box") << 3;
        QTest::newRow("Space on the button") << 4;
    }
    void everyWayOfClosingTheMessagePressesOk() {
        QFETCH(int, way);
        const Shown shown = showAndRead([] { controls::showMessage("Готово"); },
                                        [way](QWidget* m) {
                                            switch (way) {
                                            case 0: guitest::key(m, Qt::Key_Return); break;
                                            case 1:
                                                guitest::key(m, Qt::Key_Enter, Qt::KeypadModifier);
                                                break;
                                            case 2: guitest::key(m, Qt::Key_Escape); break;
                                            case 3: m->close(); break;
                                            // Space presses the button that has the focus, so this
                                            // way works only if OK has it from the start.
                                            case 4: guitest::key(m, Qt::Key_Space); break;
                                            }
                                        });
        QVERIFY(!shown.stillOpenAfterKey);
    }

    // Ctrl+C copies the whole message as a Windows message box copies its own, wherever the
    // focus is; a part selected with the mouse is copied alone. The window keeps its text,
    // its lines and its size throughout, and Enter still presses OK.
    void ctrlCCopiesTheMessage_data() {
        QTest::addColumn<bool>("errorBox");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString missing =
            QStringLiteral("Нет файла базы \"base.txt\" в папке программы. Список пуст.");
        // 420 characters, against 57 in the message above. The line check at the end of the test
        // separates the two at 100.
        const QString wrapped = QStringLiteral("Запись не сохранена, ").repeated(20);
        QTest::newRow("a message") << false << missing << missing;
        QTest::newRow("a message of several lines") << false << wrapped << wrapped;
        QTest::newRow("the error box") << true << "File access denied"
                                       << "File access denied.";
    }
    void ctrlCCopiesTheMessage() {
        QFETCH(bool, errorBox);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // A known text beforehand shows up a Ctrl+C that copies nothing.
        clipboard->setText(QStringLiteral("what was there before"));
        // Collected in the handler and checked after the window has closed: a failed QVERIFY
        // inside the lambda returns from the lambda alone, not from the test.
        QString whole, selected, selectionCopied;
        int lines = 0;
        bool laidOutAsPlain = false, unchanged = false, stillOpen = true;
        guitest::OnModal reader([&](QWidget* modal) {
            // A QMessageBox has a label for its icon too, so its text label is looked up by the
            // name Qt gives it.
            auto* label = errorBox ? modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))
                                   : modal->findChild<QLabel*>();
            QVERIFY(label);
            const QSize size = modal->size();
            const QRect box = label->geometry();
            // The lines of a label whose text cannot be selected, at the same width.
            QLabel plain;
            plain.setFont(label->font());
            plain.setTextFormat(Qt::PlainText);
            plain.setWordWrap(true);
            plain.setText(label->text());
            // Making the text selectable must not change how it wraps: at equal width both labels
            // need the same height.
            laidOutAsPlain = plain.heightForWidth(box.width()) == box.height();
            // Whole lines by integer division, so a few spare pixels do not count as another line.
            lines = box.height() / label->fontMetrics().height();

            guitest::key(modal, Qt::Key_C, Qt::ControlModifier);
            whole = clipboard->text();
            // A drag along the first line selects its start; Ctrl+C copies that, with the
            // focus now on the text.
            const int firstLine = label->fontMetrics().height() / 2;
            // Starts at the left edge, halfway down the first line, and ends a third of the way
            // across, so that only part of the text is selected.
            guitest::mouse(QTest::MousePress, label, QPoint(1, firstLine));
            guitest::drag(label, QPoint(box.width() / 3, firstLine));
            guitest::mouse(QTest::MouseRelease, label, QPoint(box.width() / 3, firstLine));
            selected = label->selectedText();
            guitest::key(modal, Qt::Key_C, Qt::ControlModifier);
            selectionCopied = clipboard->text();
            // Read after both copies and the drag, so it covers a change caused by any of them.
            // The text is compared with the shown form, which for the error box has the added
            // period.
            unchanged = modal->size() == size && label->geometry() == box && label->text() == shown;
            guitest::key(modal, Qt::Key_Return);
            stillOpen = modal->isVisible();
            if (stillOpen)
                modal->close();
        });
        if (errorBox)
            controls::showErrorBox(text);
        else
            controls::showMessage(text);
        QVERIFY(reader.done());
        const QString rule = QStringLiteral("---------------------------\n");
        // The expected layout is rule, title, rule, text, rule, buttons, rule, each on its own
        // line. The button's caption is followed by three spaces.
        QCOMPARE(whole, rule + regional::applicationTitle() + "\n" + rule + shown + "\n" + rule +
                            "OK   \n" + rule);
        // How many letters the drag covers depends on the font, so the selection need only be a
        // non-empty beginning of the text, shorter than the whole.
        QVERIFY2(!selected.isEmpty() && shown.startsWith(selected) &&
                     selected.size() < shown.size(),
                 qPrintable(selected));
        QCOMPARE(selectionCopied, selected);
        QVERIFY(unchanged);
        QVERIFY(!stillOpen);
        if (!errorBox) {
            QVERIFY(laidOutAsPlain);
            // Guards the test data: the long text must really have wrapped and the short one must
            // not, or the comparison of layouts would prove little.
            QCOMPARE(lines > 1, text.size() > 100);
        }
    }

    // Messages opened by a handler that runs inside a modal dialog stack above it, and the
    // dialog stays open once they are closed.
    void messagesWorkFromANestedDialog_data() {
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("message") << false;
        QTest::newRow("error box") << true;
    }
    void messagesWorkFromANestedDialog() {
        QFETCH(bool, errorBox);
        QDialog outer;
        auto* layout = new QVBoxLayout(&outer);
        auto* run = new QPushButton(QStringLiteral("Экспорт"));
        layout->addWidget(run);
        QObject::connect(run, &QPushButton::clicked, [errorBox] {
            if (errorBox)
                controls::showErrorBox("Disk full");
            else
                controls::showMessage("Готово");
        });
        Shown inner;
        bool outerOpenAfter = false;
        // The handler is entered twice, the second time inside the first. For the outer dialog it
        // clicks the button, which opens the message; the nested call reads and closes that, and
        // only then does the click return.
        guitest::OnModal driver([&](QWidget* modal) {
            if (modal == &outer) {
                guitest::mouse(QTest::MouseClick, run, run->rect().center());
                outerOpenAfter = outer.isVisible();
                // Ends outer.exec() below, which would otherwise keep running.
                outer.accept();
            } else {
                inner = readMessage(modal);
                pressOk(modal);
            }
        });
        outer.exec();
        QCOMPARE(driver.count(), 2);
        // Neither function was given a parent, so the message has to find the open dialog itself.
        // Having it as parent keeps the message above it.
        QCOMPARE(inner.parent, &outer);
        QCOMPARE(inner.text, errorBox ? QStringLiteral("Disk full.") : QStringLiteral("Готово"));
        QVERIFY(outerOpenAfter);
    }

    void failureEscapingAHandlerIsShownAndTheProgramGoesOn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("fromSlot");
        QTest::addColumn<QString>("shown");
        // Three kinds of failure from two places make six rows. A slot fails while Qt is emitting
        // clicked(), an event handler after the click is complete.
        for (bool slot : {false, true}) {
            const char* where = slot ? "slot" : "event handler";
            QTest::addRow("I/O error, %s", where) << 0 << slot << "File access denied.";
            QTest::addRow("program's own in Cyrillic, %s", where)
                << 1 << slot << "Не удалось записать файл.";
            QTest::addRow("standard exception, %s", where)
                << 2 << slot << "vector::_M_range_check.";
        }
    }
    void failureEscapingAHandlerIsShownAndTheProgramGoesOn() {
        // Declared first and so destroyed last: the leak checker stays off until the window and
        // its button are gone.
        const QtUnwindingLeaks qtLeaks;
        QFETCH(int, kind);
        QFETCH(bool, fromSlot);
        QFETCH(QString, shown);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new FailingButton(QStringLiteral("Добавить"));
        layout->addWidget(button);
        // What the handler changed before it failed stays changed.
        int changes = 0;
        const auto fail = [kind, &changes] {
            // Counted before the throw, so the number also tells how often the handler ran.
            ++changes;
            switch (kind) {
            case 0: throw platform::EInOutError(5);
            case 1: throw platform::Exception("Не удалось записать файл");
            default: throw std::out_of_range("vector::_M_range_check");
            }
        };
        if (fromSlot)
            QObject::connect(button, &QPushButton::clicked, fail);
        else
            button->fail = fail;
        QVERIFY(guitest::showActive(&window));

        QStringList texts;
        // Serves both clicks. Each box adds one text, so the size of the list is the number of
        // boxes shown.
        guitest::OnModal reader([&](QWidget* modal) {
            const Shown box = readMessage(modal);
            texts << box.text;
            QCOMPARE(box.icon, QMessageBox::Critical);
            pressOk(modal);
        });
        guitest::mouse(QTest::MouseClick, button, button->rect().center());
        // Waits, so the box may also appear after the click has returned.
        QTRY_COMPARE(texts.size(), 1);
        QCOMPARE(texts.front(), shown);
        QCOMPARE(changes, 1);
        // Still running: the next click fails the same way, and is shown again.
        QVERIFY(guitest::showActive(&window));
        guitest::mouse(QTest::MouseClick, button, button->rect().center());
        QTRY_COMPARE(texts.size(), 2);
        // Exactly one run for each click: a failed event is not delivered again.
        QCOMPARE(changes, 2);
        QVERIFY(window.isVisible());
    }

    void dialogStaysOpenAfterAFailureInIt() {
        const QtUnwindingLeaks qtLeaks;
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* button = new FailingButton(QStringLiteral("Экспорт"));
        layout->addWidget(button);
        // Unlike 5 in the test above, which is shown as "File access denied.", this code is shown
        // by its number.
        button->fail = [] { throw platform::EInOutError(112); };
        QString error;
        bool openAfterTheBox = false;
        guitest::OnModal driver([&](QWidget* modal) {
            if (modal == &dialog) {
                guitest::mouse(QTest::MouseClick, button, button->rect().center());
                // The dialog is the active modal widget only when no box is left above it, so this
                // checks both that the box has gone and that the dialog has not.
                openAfterTheBox =
                    dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
                dialog.accept();
            } else {
                error = readMessage(modal).text;
                pressOk(modal);
            }
        });
        // Accepted can come only from the accept() in the handler; a dialog closed by the failure
        // would return Rejected.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(error, QStringLiteral("I/O error 112."));
        QVERIFY(openAfterTheBox);
    }
};

BRELVO_GUI_TEST_MAIN(DialogsTest)
#include "controls_dialogs_test.moc"
