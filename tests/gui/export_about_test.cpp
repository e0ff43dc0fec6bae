// The export dialog and the About window, shown modally over a main window and driven
// with the keyboard and the mouse as a user would.

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "forms/About.h"
#include "forms/Export.h"
#include "core/catalog.h"
#include "controls/application.h"
#include "core/exportpage.h"
#include "gui_input.h"
#include "platform/files.h"
#include "regional/regional.h"
#include "tempdir.h"

using testsupport::listFolder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Builds the catalog a test starts from: the first string of a pair becomes the record's number,
// the second its film name, and the other fields keep what a new Record has. Rows follow the order
// of the list, so the first pair is the first record.
catalog::RecordStore storeOf(const QList<QPair<QString, QString>>& films) {
    catalog::RecordStore store;
    for (const auto& [num, name] : films) {
        catalog::Record record;
        // The test texts are Unicode while the record holds bytes in code page 1251, so both
        // fields are converted here. The Cyrillic titles would otherwise not have the form the
        // page writer is given.
        record.Num = regional::toCp1251(num);
        record.Name = regional::toCp1251(name);
        store.append(record);
    }
    return store;
}

// The name comes from the same constant the export code declares, so the tests look for the page
// under that name and need no literal of their own.
std::string pagePath(const TempDir& dir) {
    return dir.file(exportpage::kPageFileName);
}

// Shows the dialog modally, runs body once it is the active window, and returns when the
// modal loop has ended. Whatever body leaves open is closed, so a failed check cannot
// leave the test waiting for ever.
void whileModal(QDialog& dialog, const std::function<void()>& body) {
    // Queued before exec(), so it fires inside the modal loop that exec() starts. The references
    // it captures stay good because this function doesn't return before that loop ends. With the
    // dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&] {
        // The window system activates the window first; the widgets learn of it, and the
        // focus moves into the dialog, a few events later.
        if (QTest::qWaitFor([&] {
                // Both conditions are needed: a window can be active a moment before one of its
                // widgets has the focus, and press() sends its keys to the focus widget.
                return QApplication::activeWindow() == &dialog && QApplication::focusWidget();
            }))
            body();
        else
            QTest::qFail("the dialog never became active", __FILE__, __LINE__);
        // Many bodies close the dialog themselves; then nothing is left to end and exec() returns
        // on its own.
        if (dialog.isVisible())
            dialog.done(QDialog::Rejected);
    });
    // Blocks until the dialog has closed. Callers rely on this: what their body stored in captured
    // locals can be read as soon as whileModal() returns.
    dialog.exec();
}

// Queued before a command that shows a message box: runs act on the box once it is the
// modal window. The box runs its own loop inside that command, so it is looked at from
// there.
void onNextMessageBox(QObject* context, std::function<void(QMessageBox*)> act) {
    // The function object is moved into the timer's lambda, because this function returns before
    // the timer fires and a reference to its parameter would dangle by then. What act itself
    // captures must outlive the box.
    QTimer::singleShot(0, context, [act = std::move(act)] {
        QMessageBox* box = nullptr;
        // If no box appears in time, act isn't run and the test goes on. Callers therefore start
        // their captured variables with values that the later comparisons reject.
        if (QTest::qWaitFor([&] {
                // The dialog under test is itself modal, so a modal widget may exist before the
                // box does. The cast gives null for it, and the wait goes on until a message box
                // is on top.
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box != nullptr;
            }))
            act(box);
    });
}

// A key pressed and released where the keyboard focus is, as the user's keyboard does it.
// Named keys: Enter, KeypadEnter, Esc, Tab, Backtab, Space, Backspace, Delete, Alt+<letter>,
// Ctrl+<letter>; anything else is typed as its text.
void press(const QString& key) {
    // The target is looked up once per call, so a text of several letters goes wholly to the
    // widget that had the focus at the start. A failed check leaves this helper but not its
    // caller, which goes on with its next step.
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "no widget has the keyboard focus");
    static const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> named{
        {"Enter", {Qt::Key_Return, Qt::NoModifier}},
        {"KeypadEnter", {Qt::Key_Enter, Qt::KeypadModifier}},
        {"Esc", {Qt::Key_Escape, Qt::NoModifier}},
        {"Tab", {Qt::Key_Tab, Qt::NoModifier}},
        {"Backtab", {Qt::Key_Backtab, Qt::ShiftModifier}},
        {"Space", {Qt::Key_Space, Qt::NoModifier}},
        {"Backspace", {Qt::Key_Backspace, Qt::NoModifier}},
        {"Delete", {Qt::Key_Delete, Qt::NoModifier}},
    };
    // Whole names are looked up before anything is typed; otherwise "Enter" would be sent as the
    // five letters E, n, t, e, r.
    if (named.contains(key)) {
        const auto [code, modifiers] = named.value(key);
        QTest::keyClick(target, code, modifiers);
        return;
    }
    // A letter must follow the prefix. For "Alt+т" the prefix is 4 characters long, so the letter
    // is at index 4; its key code is that of the capital Т, while the text sent stays the small т.
    for (const auto& [prefix, modifier] : {QPair{QStringLiteral("Alt+"), Qt::AltModifier},
                                           QPair{QStringLiteral("Ctrl+"), Qt::ControlModifier}}) {
        if (key.startsWith(prefix)) {
            const QChar letter = key.at(prefix.size());
            const auto code = static_cast<Qt::Key>(letter.toUpper().unicode());
            // Key code and text are passed separately, so a Cyrillic letter arrives with both, as
            // it would from a keyboard with that layout.
            QTest::sendKeyEvent(QTest::Click, target, code, QString(letter), modifier);
            return;
        }
    }
    // Plain text goes letter by letter with no modifier: "x" is sent with the code of X and the
    // text x. An empty string sends nothing.
    for (const QChar ch : key) {
        const auto code = static_cast<Qt::Key>(ch.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, target, code, QString(ch), Qt::NoModifier);
    }
}

// QRect(100, 80, 582, 319) becomes "100,80 582x319". As text a rectangle can stand in a string
// list or a failure message.
QString boxText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A control and its box, for failure messages.
QString describe(const QWidget* control) {
    // The class name comes from the meta-object, so it is that of the actual control although the
    // pointer is a plain QWidget.
    QString text = control->metaObject()->className();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        text += QLatin1Char(' ') + label->text();
    return text + QLatin1Char(' ') + boxText(control->geometry());
}

QString fromCp1251(const std::string& bytes) {
    return regional::fromCp1251(bytes);
}

// Takes away write permission for owner, group and others. A failed chmod marks the test as failed
// but returns from this helper alone, so the caller still runs on.
void makeReadOnly(const std::string& path) {
    QCOMPARE(::chmod(path.c_str(), 0444), 0);
}

// Everything the About window shows, to compare one showing with another.
QStringList aboutContent(const TfmAbout& about) {
    // Numbers are turned into text so that the whole window fits in one string list, which
    // QCOMPARE can compare in one go, naming the first entry that differs.
    QStringList content{about.windowTitle(), QString::number(about.width()),
                        QString::number(about.height())};
    for (const QLabel* label :
         {about.Label1, about.Label2, about.Label3, about.Label4, about.Label5})
        content << label->text() << boxText(label->geometry());
    for (const QLineEdit* edit : {about.Edit1, about.Edit2})
        content << edit->text() << boxText(edit->geometry());
    const QImage picture = about.Image1->pixmap().toImage();
    // The picture enters as its box and a hash of its pixel bytes, which keeps the list short and
    // printable. Unchanged pixels give the same hash, so a different one means that the picture
    // has changed.
    content << boxText(about.Image1->geometry())
            << QString::number(qHashBits(picture.constBits(), picture.sizeInBytes()));
    return content;
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a matching _data slot exists, with
// init() before and cleanup() after. The dialogs are children of mainWindow but belong to the test
// function, on the stack or in a unique_ptr. They are gone before cleanup() destroys the parent,
// which would otherwise delete them a second time.
class ExportAboutTest : public QObject {
    Q_OBJECT

private:
    // The main window the dialogs belong to.
    std::unique_ptr<QWidget> mainWindow;

    // One of the two secondary windows, owned by the stand-in main window.
    std::unique_ptr<QDialog> makeWindow(const QString& window, const catalog::RecordStore& store,
                                        const TempDir& dir) {
        // The store and the folder matter to the export dialog alone. Any window name other than
        // "export" gives the About window, so a misspelt name in a data table would go unnoticed.
        if (window == QLatin1String("export"))
            return std::make_unique<TfmExport>(store, dir.path(), mainWindow.get());
        return std::make_unique<TfmAbout>(mainWindow.get());
    }

private slots:
    // Gives each test a fresh main window at a known place. It must be on the screen before a
    // dialog opens, because the centring test measures its frame; if it isn't exposed in time, the
    // test function isn't run.
    void init() {
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setWindowTitle(QStringLiteral("Каталог дисков"));
        mainWindow->setGeometry(100, 80, 582, 319);
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    }
    // Runs after a failed test too, so no main window is carried over into the next one.
    void cleanup() { mainWindow.reset(); }

    void exportWritesThePageAndCloses() {
        TempDir dir;
        writeFile(dir.file("base.txt"), "   1 catalog line\r\n");
        const auto store = storeOf({{"1", "Лунный маяк"}, {"2", "Дом у реки"}});
        TfmExport dialog(store, dir.path(), mainWindow.get());

        // The date is taken on both sides of the export, so a run that passes midnight accepts
        // either day.
        const QDate before = QDate::currentDate();
        whileModal(dialog, [&] { QTest::mouseClick(dialog.Button1, Qt::LeftButton); });
        const QDate after = QDate::currentDate();
        QVERIFY(!dialog.isVisible());

        // The date line is today's date in the user's short date format.
        QVERIFY(platform::fileExists(pagePath(dir)));
        const std::string page = readFile(pagePath(dir));
        const QStringList lines = QString::fromLatin1(page).split(QStringLiteral("\r\n"));
        // The date line comes after a part that grows by one line per record: with two records its
        // index is 13. For a page that is too short value() gives an empty string, and the date
        // check below then fails instead of reading past the end.
        const QString dateText = lines.value(11 + store.recordCount());
        // Compared as text: a short date format may have a two-digit year.
        const QString format = regional::shortDateFormat();
        QVERIFY2(dateText == before.toString(format) || dateText == after.toString(format),
                 qPrintable(dateText));
        // The exact pattern, such as 05.01.2026, is asked for under the Russian locale alone.
        // Elsewhere the comparison with the short date format has to do.
        if (QLocale::system().name() == QLatin1String("ru_RU"))
            QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"))
                        .match(dateText)
                        .hasMatch());
        // The expected page is built with the date found in the file, so the whole page can be
        // compared byte for byte whatever the clock says. The date itself was checked above.
        QCOMPARE(page, exportpage::pageText(store, dateText.toStdString()));
        // The catalog is read, never written.
        QCOMPARE(readFile(dir.file("base.txt")), std::string("   1 catalog line\r\n"));
        // The listing is compared whole, so a temporary file left behind by the export would fail
        // the test as well.
        QCOMPARE(listFolder(dir.path()), std::string("base.txt ") + exportpage::kPageFileName);
    }

    void exportShowsMarkupCharactersAsTyped() {
        // "&amp; typed" catches a writer that leaves existing entities alone: the reader must see
        // those five characters again, so the page has to hold "&amp;amp; typed". An unescaped tag
        // would vanish from the rendered text or change its look.
        const QStringList names{QStringLiteral("Tom & Jerry"),
                                QStringLiteral("<b>Bold</b> \"quoted\""),
                                QStringLiteral("a<b & c>d"),
                                QStringLiteral("&amp; typed"),
                                QStringLiteral("<script>alert(1)</script>"),
                                QStringLiteral("Лунный маяк")};
        QList<QPair<QString, QString>> films;
        for (int i = 0; i < names.size(); ++i)
            films.append({QString::number(i + 1), names.at(i)});
        const auto store = storeOf(films);
        TempDir dir;
        TfmExport dialog(store, dir.path(), mainWindow.get());
        whileModal(dialog, [&] { press("Enter"); });

        // What a browser shows: the page decoded from its code page, rendered as HTML.
        QVERIFY(platform::fileExists(pagePath(dir)));
        QTextDocument document;
        document.setHtml(fromCp1251(readFile(pagePath(dir))));
        QStringList shown;
        // Runs of blanks are reduced to one, so the check doesn't depend on how the page spaces
        // its columns: the first film must read "1 Tom & Jerry".
        for (const QString& line : document.toPlainText().split(QLatin1Char('\n')))
            shown << line.simplified();
        QVERIFY2(shown.contains(QStringLiteral("На данный момент в базе содержатся следующие "
                                               "фильмы:")),
                 qPrintable(shown.join(QLatin1Char('|'))));
        for (int i = 0; i < names.size(); ++i)
            QVERIFY2(shown.contains(QString::number(i + 1) + QLatin1Char(' ') + names.at(i)),
                     qPrintable(names.at(i) + QStringLiteral(" not in: ") +
                                shown.join(QLatin1Char('|'))));
    }

    void aPageNameThatIsALinkToTheCatalogIsRefused() {
        TempDir dir;
        const std::string catalogBytes = "   1                     a film\r\n";
        writeFile(dir.file("base.txt"), catalogBytes);
        // The link's target is relative and so resolves inside the temporary folder. Writing
        // through the page name would overwrite base.txt there.
        QCOMPARE(::symlink("base.txt", pagePath(dir).c_str()), 0);
        const auto store = storeOf({{"1", "Film"}});
        TfmExport dialog(store, dir.path(), mainWindow.get());
        // Stays empty if no box appears, and the comparison with the expected message then fails.
        QString boxText;
        whileModal(dialog, [&] {
            // Must be queued before Enter is pressed: the box runs its loop inside that key press,
            // so press() doesn't return until the box has been answered.
            onNextMessageBox(&dialog, [&](QMessageBox* box) {
                boxText = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            });
            press("Enter");
            // The refused export leaves the dialog open, so Cancel ends it.
            QTest::mouseClick(dialog.Button2, Qt::LeftButton);
        });
        QCOMPARE(boxText, QStringLiteral("File access denied."));
        QCOMPARE(readFile(dir.file("base.txt")), catalogBytes);
        struct stat st {};
        // lstat looks at the link itself, where stat would follow it to the catalog. Together with
        // the unchanged bytes this shows that the link was neither written through nor replaced by
        // a file.
        QCOMPARE(::lstat(pagePath(dir).c_str(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
    }

    void cancelLeavesAnEarlierPageAsItWas() {
        TempDir dir;
        const std::string old = "<html>an earlier page</html>\r\n";
        writeFile(pagePath(dir), old);
        const auto store = storeOf({{"1", "Film"}});
        TfmExport dialog(store, dir.path(), mainWindow.get());
        // An earlier page is in place, so this also catches a dialog that truncates or removes the
        // file before the user has decided.
        whileModal(dialog, [&] { QTest::mouseClick(dialog.Button2, Qt::LeftButton); });
        QVERIFY(!dialog.isVisible());
        QCOMPARE(readFile(pagePath(dir)), old);
        QCOMPARE(listFolder(dir.path()), std::string(exportpage::kPageFileName));
    }

    void failedExportShowsTheErrorAndStaysOpen() {
        TempDir dir;
        const std::string old = "<html>an earlier page</html>\r\n";
        writeFile(pagePath(dir), old);
        makeReadOnly(pagePath(dir));
        const auto store = storeOf({{"1", "Film"}});
        TfmExport dialog(store, dir.path(), mainWindow.get());

        // The observations are stored during the modal loop and compared after it. The start
        // values, an empty text, no icon and false, all differ from what is expected, so a step
        // that never ran shows up as a failure.
        QString boxText, boxTitle;
        QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
        bool openBehindTheBox = false, openAfterwards = false, focusOnOk = false;
        std::string pageAfterFailure, folderAfterFailure;
        whileModal(dialog, [&] {
            onNextMessageBox(&dialog, [&](QMessageBox* box) {
                boxText = box->text();
                boxTitle = box->windowTitle();
                boxIcon = box->icon();
                // Read while the box is still up; once the key below has closed it, this moment
                // can't be observed any more.
                openBehindTheBox = dialog.isVisible();
                QVERIFY(QTest::qWaitForWindowActive(box));
                QTest::keyClick(box, Qt::Key_Return);
            });
            press("Enter");
            // press() has returned, so the box is gone and the failed attempt is over. This is the
            // dialog's state after the error.
            openAfterwards = dialog.isVisible();
            // A window manager gives the activation back to the dialog when the box goes;
            // the offscreen platform has none, so the test does what it would do.
            if (!QApplication::activeWindow())
                dialog.activateWindow();
            // The focus comes back to OK, so Enter tries again.
            focusOnOk = QTest::qWaitFor([&] {
                return QApplication::activeWindow() == &dialog &&
                       QApplication::focusWidget() == dialog.Button1;
            });
            // Page and folder must be read here: the second Enter below overwrites the page, and
            // after the loop the result of the failure could no longer be seen.
            pageAfterFailure = readFile(pagePath(dir));
            folderAfterFailure = listFolder(dir.path());

            // Once the page may be written again, OK works as ever.
            QCOMPARE(::chmod(pagePath(dir).c_str(), 0644), 0);
            press("Enter");
        });

        QCOMPARE(boxText, QStringLiteral("File access denied."));
        QCOMPARE(boxTitle, regional::applicationTitle());
        QCOMPARE(boxIcon, QMessageBox::Critical);
        QVERIFY(openBehindTheBox);
        QVERIFY(openAfterwards);
        QVERIFY(focusOnOk);
        QCOMPARE(pageAfterFailure, old);
        // Nothing but the page may be in the folder, so a failed attempt mustn't leave a partly
        // written file beside it.
        QCOMPARE(folderAfterFailure, std::string(exportpage::kPageFileName));
        // The second OK exported and closed.
        QVERIFY(!dialog.isVisible());
        // The new page differs from the old one, which proves that the second attempt wrote it and
        // didn't just close the window.
        QVERIFY(readFile(pagePath(dir)) != old);
    }

    // "closes" and "exports" are separate because Cancel closes without writing. The keys start
    // from OK, and with two buttons in the Tab order one Tab reaches Cancel and a second is back
    // on OK, so "Tab", "Tab", "Enter" exports.
    void exportKeyboard_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("exports");
        QTest::newRow("Escape does nothing") << QStringList{"Esc"} << false << false;
        QTest::newRow("Enter on OK exports") << QStringList{"Enter"} << true << true;
        QTest::newRow("keypad Enter on OK exports") << QStringList{"KeypadEnter"} << true << true;
        QTest::newRow("Escape, then Enter exports") << QStringList{"Esc", "Enter"} << true << true;
        QTest::newRow("Tab to Cancel, Enter closes")
            << QStringList{"Tab", "Enter"} << true << false;
        QTest::newRow("Tab wraps round to OK")
            << QStringList{"Tab", "Tab", "Enter"} << true << true;
        QTest::newRow("Shift+Tab reaches Cancel")
            << QStringList{"Backtab", "Enter"} << true << false;
        QTest::newRow("Space on Cancel") << QStringList{"Tab", "Space"} << true << false;
        QTest::newRow("Space on OK") << QStringList{"Space"} << true << true;
        // The letters come from the captions "О&тмена" and "&OK": the first is the Cyrillic т, the
        // second the Latin o. They must work without Alt too, as no text field takes them.
        QTest::newRow("underlined letter of Cancel") << QStringList{"т"} << true << false;
        QTest::newRow("underlined letter of OK") << QStringList{"o"} << true << true;
        QTest::newRow("Alt with the letter of Cancel") << QStringList{"Alt+т"} << true << false;
        QTest::newRow("Alt with the letter of OK") << QStringList{"Alt+o"} << true << true;
        QTest::newRow("another letter does nothing") << QStringList{"x", "ж"} << false << false;
    }

    void exportKeyboard() {
        QFETCH(QStringList, keys);
        QFETCH(bool, closes);
        QFETCH(bool, exports);
        TempDir dir;
        const auto store = storeOf({{"1", "Film"}});
        TfmExport dialog(store, dir.path(), mainWindow.get());

        bool closed = false;
        whileModal(dialog, [&] {
            // Every row of the table counts its Tabs from OK, so this start is checked first.
            QCOMPARE(QApplication::focusWidget(), dialog.Button1);
            for (const QString& key : keys) {
                press(key);
                // Once the dialog has closed, further keys would go to whatever has the focus
                // next, or find no focus widget at all.
                if (!dialog.isVisible())
                    break;
            }
            // Alt with a letter presses its button a moment later, as a click the user sees:
            // the button is down until then.
            if (closes) {
                closed = QTest::qWaitFor([&] { return !dialog.isVisible(); });
            } else {
                // For keys that should do nothing, time must pass before looking, or a delayed
                // click would be missed. A button that is still down counts as closing, because
                // its click is on the way.
                QVERIFY(guitest::settle());
                closed =
                    !dialog.isVisible() || dialog.Button1->isDown() || dialog.Button2->isDown();
            }
        });
        QCOMPARE(closed, closes);
        // Checked in both directions: no page may appear after Escape, Cancel or a letter without
        // a meaning.
        QCOMPARE(platform::fileExists(pagePath(dir)), exports);
    }

    void firstShowingCentredLaterWhereLeft_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QRect>("mainGeometry");
        for (const QString& window : {QStringLiteral("export"), QStringLiteral("about")}) {
            QTest::addRow("%s over a large main window", qPrintable(window))
                << window << QRect(100, 80, 582, 319);
            QTest::addRow("%s over a small main window", qPrintable(window))
                << window << QRect(300, 200, 150, 60);
            // Odd differences of the sizes: half of them is rounded towards zero.
            QTest::addRow("%s over a main window of odd size", qPrintable(window))
                << window << QRect(300, 200, 151, 61);
            // Centring would put the left and top edges off the screen: they become 0.
            QTest::addRow("%s over a small main window in the corner", qPrintable(window))
                << window << QRect(0, 0, 120, 50);
            // Only a negative edge is corrected; the window is not pulled onto the screen.
            QTest::addRow("%s over a main window at the screen's far corner", qPrintable(window))
                << window << QRect(700, 520, 300, 200);
        }
    }

    void firstShowingCentredLaterWhereLeft() {
        QFETCH(QString, window);
        QFETCH(QRect, mainGeometry);
        mainWindow->setGeometry(mainGeometry);
        // Lets the move and resize events be handled before the dialog is made and measures the
        // main window.
        QTest::qWait(0);
        const catalog::RecordStore store;
        TempDir dir;
        const std::unique_ptr<QDialog> dialog = makeWindow(window, store, dir);

        QPoint first, expected;
        whileModal(*dialog, [&] {
            // Both windows are measured with their frames, since the expected position is that of
            // the frame, not of the client area.
            const QRect outer = mainWindow->frameGeometry();
            const QSize mine = dialog->frameGeometry().size();
            // For example, over a main window at 0 and 120 wide, a dialog 300 wide would start at
            // 0 + (120 - 300) / 2 = -90, which becomes 0. Integer division drops the half: a
            // difference of -149 gives -74.
            expected = QPoint(std::max(0, outer.left() + (outer.width() - mine.width()) / 2),
                              std::max(0, outer.top() + (outer.height() - mine.height()) / 2));
            first = dialog->frameGeometry().topLeft();
            dialog->move(40, 30); // the user drags it away
        });
        QCOMPARE(first, expected);

        // Not centred again, also when the main window has moved meanwhile.
        mainWindow->move(mainGeometry.topLeft() + QPoint(50, 50));
        QTest::qWait(0);
        // A third showing is tried because the second could itself have changed the remembered
        // place.
        for (int showing = 2; showing <= 3; ++showing) {
            QPoint again;
            whileModal(*dialog, [&] { again = dialog->frameGeometry().topLeft(); });
            QCOMPARE(again, QPoint(40, 30));
        }
    }

    // Three showings of one dialog object. The first starts on OK and is left from Cancel, the
    // second must start on Cancel and is left from OK, the third must start on OK. The focus is
    // noted before any key moves it.
    void exportFocusComesBackWhereItWas() {
        TempDir dir;
        const catalog::RecordStore store;
        TfmExport dialog(store, dir.path(), mainWindow.get());
        QWidget* focused = nullptr;

        whileModal(dialog, [&] {
            focused = QApplication::focusWidget();
            press("Tab");
            press("Enter"); // Cancel, which has the focus now
        });
        QCOMPARE(focused, dialog.Button1);

        whileModal(dialog, [&] {
            focused = QApplication::focusWidget();
            press("Backtab"); // back on OK, then closed without a button
        });
        QCOMPARE(focused, dialog.Button2);

        whileModal(dialog, [&] { focused = QApplication::focusWidget(); });
        QCOMPARE(focused, dialog.Button1);
        // None of the three closings, by Cancel or from outside, may have written a page.
        QVERIFY(!platform::fileExists(pagePath(dir)));
    }

    void exportWindowSettings() {
        TempDir dir;
        const catalog::RecordStore store;
        TfmExport dialog(store, dir.path(), mainWindow.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Экспорт базы"));
        QCOMPARE(dialog.Button1->text(), QStringLiteral("&OK")); // Latin letters
        QCOMPARE(dialog.Button2->text(), QStringLiteral("О&тмена"));
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Нажмите \u041E\u041A для сохранения "
                                                       "базы фильмов")); // Cyrillic ОК
        QCOMPARE(dialog.Label2->text(), QStringLiteral("в формате HTML в папку программы"));
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        // The hints are tested one at a time, so a single one that is set fails the check.
        for (const Qt::WindowType button :
             {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
              Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
            QVERIFY(!(flags & button));
        // Starts as true so that the check below fails if the body never runs. It is read while
        // the dialog is shown, because QDialog may choose a default button by itself when it
        // appears.
        bool anyDefault = true;
        whileModal(dialog, [&] {
            anyDefault = dialog.Button1->isDefault() || dialog.Button2->isDefault();
        });
        QVERIFY2(!anyDefault, "a button became the dialog's default one");
        // Equal minimum and maximum sizes mean that the user can't resize the window.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    // At any font every text stays whole and nothing overlaps (the boxes at the form font
    // itself are checked against the design in window_layout_test).
    void layoutFitsTheFont_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("pixelSize"); // 0: the application's font as it is
        for (const QString& window : {QStringLiteral("export"), QStringLiteral("about")})
            for (const int size : {9, 0, 16, 22})
                QTest::addRow("%s at %d px", qPrintable(window), size) << window << size;
    }

    void layoutFitsTheFont() {
        QFETCH(QString, window);
        QFETCH(int, pixelSize);
        const catalog::RecordStore store;
        TempDir dir;
        const std::unique_ptr<QDialog> dialog = makeWindow(window, store, dir);
        // The font is set before the first showing, so the dialog has to fit its layout to it by
        // then. For size 0 no font is set and the dialog keeps its own.
        if (pixelSize) {
            QFont font = QApplication::font();
            font.setPixelSize(pixelSize);
            dialog->setFont(font);
        }
        whileModal(*dialog, [&] {
            // The controls sit on one frame that is a direct child of the dialog. It must fill the
            // window, because the checks below measure against the frame and not against the
            // dialog.
            const QWidget* panel =
                dialog->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
            QCOMPARE(panel->geometry(), dialog->rect());
            const QList<QWidget*> controls =
                panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            for (const QWidget* control : controls) {
                QVERIFY2(panel->rect().contains(control->geometry()),
                         qPrintable(control->objectName() + describe(control)));
                if (const auto* label = qobject_cast<const QLabel*>(control);
                    label && !label->text().isEmpty()) {
                    const QFontMetrics metrics(label->font());
                    QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()) &&
                                 label->height() >= metrics.height(),
                             qPrintable(label->text()));
                }
                // expandedTo() takes the larger width and the larger height. A button of 75x25
                // with a hint of 70x30 gives 75x30, which differs from its size, so being too
                // small in one direction is enough to fail.
                if (const auto* button = qobject_cast<const QPushButton*>(control))
                    QVERIFY(button->size().expandedTo(button->sizeHint()) == button->size());
                if (auto* edit = qobject_cast<QLineEdit*>(const_cast<QWidget*>(control))) {
                    // With the caret at the end, a text that fits is not scrolled.
                    edit->setCursorPosition(edit->text().size());
                    edit->repaint(); // the scrolling is worked out when painting
                    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
                    // In a field that has scrolled, the caret sits near the right edge. A text 200
                    // pixels wide in a field of 150 would put it near 150, left of 200, and fail.
                    QVERIFY2(caret.center().x() >=
                                     edit->fontMetrics().horizontalAdvance(edit->text()) &&
                                 edit->height() >= edit->fontMetrics().height() + 4,
                             qPrintable(describe(edit)));
                    // Puts the caret back at the start, so the field shows the beginning of its
                    // text again.
                    edit->setCursorPosition(0);
                }
                // Compares every control with all the others on the panel, so an overlap is
                // reported with both names and boxes.
                for (const QWidget* other : controls)
                    if (other != control)
                        QVERIFY2(!control->geometry().intersects(other->geometry()),
                                 qPrintable(describe(control) + QStringLiteral(" and ") +
                                            describe(other)));
            }
        });
    }

    void aboutWindowSettings() {
        TfmAbout about(mainWindow.get());
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        for (const Qt::WindowType button :
             {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
              Qt::WindowContextHelpButtonHint})
            QVERIFY(!(flags & button));
        QCOMPARE(about.Label1->text(), QStringLiteral("Brelvo "));
        QVERIFY(about.Label1->font().bold());
        QCOMPARE(about.Label1->font().pixelSize(), 48);
        // The sentence is split over two labels. Joined, it must read as one, with the blank
        // between its parts kept in one of them.
        QCOMPARE(about.Label2->text() + about.Label3->text(),
                 QStringLiteral("Программа для каталогизации компьютерных дисков"));
        QCOMPARE(about.Label4->text(), QStringLiteral("ver. 1.0"));
        // The picture: 47 x 47 pixels, opaque, not a blank square.
        const QImage picture = about.Image1->pixmap().toImage();
        QCOMPARE(picture.size(), QSize(47, 47));
        QVERIFY(!picture.hasAlphaChannel());
        // Two pixels of different colour are enough to show that something is drawn; a picture
        // filled with one colour would fail.
        QVERIFY(picture.pixel(0, 0) != picture.pixel(28, 10));
    }

    void aboutTabCyclesBetweenTheEditsSelectingAll() {
        TfmAbout about(mainWindow.get());
        whileModal(about, [&] {
            QCOMPARE(QApplication::focusWidget(), about.Edit1);
            // Two steps forward and two back, Edit2, Edit1, Edit2, Edit1, so both directions are
            // seen to wrap round between the two fields.
            for (const auto& [key, edit] :
                 {QPair{"Tab", about.Edit2}, QPair{"Tab", about.Edit1},
                  QPair{"Backtab", about.Edit2}, QPair{"Backtab", about.Edit1}}) {
                press(key);
                QCOMPARE(QApplication::focusWidget(), edit);
                QCOMPARE(edit->selectedText(), edit->text());
            }
        });
    }

    void aboutKeysChangeNothingAndDoNotClose() {
        TfmAbout about(mainWindow.get());
        const QString web = about.Edit1->text(), mail = about.Edit2->text();
        // Ctrl+v needs something to paste; with an empty clipboard it would change nothing even in
        // a field that can be edited.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        whileModal(about, [&] {
            // The same keys are tried in both fields; the Tab at the end of the first round moves
            // on to the second.
            for (int edit = 0; edit < 2; ++edit) {
                for (const QString key : {"x", "ж", "Backspace", "Delete", "Space", "Ctrl+v",
                                          "Ctrl+x", "Enter", "KeypadEnter", "Esc"}) {
                    press(key);
                    QVERIFY2(about.isVisible(), qPrintable(key));
                }
                QVERIFY(guitest::settle()); // nor a moment later
                QVERIFY(about.isVisible());
                press("Tab");
            }
        });
        QCOMPARE(about.Edit1->text(), web);
        QCOMPARE(about.Edit2->text(), mail);
    }

    void aboutClosesByItsCloseBoxAndComesBackTheSame() {
        TfmAbout about(mainWindow.get());
        // Taken before the first showing, so the comparisons in the later showings also catch a
        // change made by showing the window at all.
        const QStringList firstContent = aboutContent(about);
        QWidget* focused = nullptr;
        bool closedByCloseBox = false;

        whileModal(about, [&] {
            focused = QApplication::focusWidget();
            press("Tab");
            about.close(); // what the close box does
            closedByCloseBox = !about.isVisible();
        });
        // The focus was noted before Tab moved it, so this is where the first showing started; it
        // was closed with Edit2 focused.
        QCOMPARE(focused, about.Edit1);
        QVERIFY(closedByCloseBox);

        // A showing starts where the last one was left: the second on Edit2, from which Tab goes
        // to Edit1, and the third on Edit1.
        for (QLineEdit* expected : {about.Edit2, about.Edit1}) {
            whileModal(about, [&] {
                focused = QApplication::focusWidget();
                QCOMPARE(aboutContent(about), firstContent);
                press("Tab");
                about.close();
            });
            QCOMPARE(focused, expected);
        }
    }
};

int main(int argc, char** argv) {
    // The application object of the program: it shows what escapes a handler.
    controls::Application app(argc, argv);
    // Made after the application, because widgets need one, and destroyed before it.
    ExportAboutTest test;
    // The result is the exit code: zero when all tests pass, otherwise not zero.
    return QTest::qExec(&test, argc, argv);
}

#include "export_about_test.moc"
