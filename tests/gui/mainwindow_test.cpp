// The main window as the user meets it at start: its controls, its keyboard rules, and
// the loading of the catalog file at the first activation.

#include <QAbstractButton>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "controls/actorcombo.h"
#include "controls/filmgrid.h"
#include "controls/maskdateedit.h"
#include "controls/memo.h"
#include "controls/spinedit.h"
#include "forms/catalogmessages.h"
#include "mainwindow_harness.h"
#include "samples.h"

using testsupport::MainWindowHarness;

namespace {

std::string line(const QString& num, const QString& name, const QString& actor = {}) {
    return testsupport::catalogLineOf({num,
                                       name,
                                       QStringLiteral("1"),
                                       actor,
                                       QStringLiteral("01.02.2003"),
                                       {},
                                       {},
                                       QStringLiteral(".  .")});
}

// Another program that holds the file locked until it is killed.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        process_.start(QStringLiteral("flock"), {QStringLiteral("-x"), QString::fromStdString(path),
                                                 QStringLiteral("sleep"), QStringLiteral("60")});
        process_.waitForStarted();
        // Wait until the lock is really held.
        held_ = QTest::qWaitFor([&] {
            const int fd = ::open(path.c_str(), O_RDONLY);
            const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
            ::close(fd);
            return held;
        });
    }
    ~LockHolder() {
        process_.kill();
        process_.waitForFinished();
    }
    bool held() const { return held_; }

private:
    QProcess process_;
    bool held_ = false;
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowFrameMenuAndLabels();
    void tabOrderVisitsTheFieldsInTurn();
    void loading_data();
    void loading();
    void missingFileIsReportedOnceAndCreated();
    void lockedFileLeavesTheCatalogIncompleteAndRefusesRewrites();
    void readFailingPartWayKeepsTheRecordsBefore();
    void enterRules();
    void secondaryWindowsDoNotReload();
    void applicationTitleFromFileName_data();
    void applicationTitleFromFileName();
};

void MainWindowTest::windowFrameMenuAndLabels() {
    MainWindowHarness h;
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Каталог дисков"));
    QCOMPARE(w.Panel1->size(), QSize(574, 270));
    QCOMPARE(w.minimumSize(), w.maximumSize()); // dragging the frame changes nothing
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!w.windowIcon().isNull());
    QVERIFY(w.windowIcon().availableSizes().contains(QSize(16, 16)));
    QVERIFY(w.windowIcon().availableSizes().contains(QSize(32, 32)));

    QCOMPARE(w.btAdd->text(), QStringLiteral("Добавить"));
    QCOMPARE(w.btChange->text(), QStringLiteral("Изменить"));
    QCOMPARE(w.Button1->text(), QStringLiteral("Очистить"));
    QCOMPARE(w.btDel->text(), QStringLiteral("Удалить"));
    QVERIFY(w.btAdd->isEnabled() && w.Button1->isEnabled());
    QVERIFY(!w.btChange->isEnabled() && !w.btDel->isEnabled());
    QVERIFY(w.edDate->isReadOnly());
    QVERIFY(w.edDate->focusPolicy() & Qt::TabFocus);
    QVERIFY(!w.sgTabl2->isVisible());
    QCOMPARE(w.seKol->text(), QStringLiteral("1"));
    QCOMPARE(w.edDatOut->maskedText(), QStringLiteral("  .  .  "));
    QCOMPARE(w.edRol->currentText(), QString());
    QCOMPARE(w.edRol->count(), 36);

    // The film list: header row, fixed number column, 30 and 150 px, rows of 20 px.
    QCOMPARE(w.sgTabl->horizontalHeader()->sectionSize(0), 30);
    QCOMPARE(w.sgTabl->horizontalHeader()->sectionSize(1), 150);
    QCOMPARE(w.sgTabl->rowHeight(0), 20);
    QCOMPARE(w.sgTabl->currentRow(), 1);
    QCOMPARE(w.sgTabl->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(w.sgTabl->editTriggers(), QAbstractItemView::NoEditTriggers);

    const std::pair<QLabel*, const char*> labels[] = {{w.Label1, "Название фильма:"},
                                                      {w.Label2, "В главной роли:"},
                                                      {w.Label3, "Примечание:"},
                                                      {w.Label4, "Количество дисков:"},
                                                      {w.Label5, "Последнее изменение:"},
                                                      {w.Label6, "Отдал (кому):"},
                                                      {w.Label7, "Дата:"},
                                                      {w.Label8, "Список фильмов:"}};
    for (auto [label, text] : labels) {
        QCOMPARE(label->text(), QString::fromUtf8(text));
        QVERIFY(label->buddy());
        QCOMPARE(label->buddy()->accessibleName(), label->text());
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }

    QCOMPARE(w.FileMenu->title(), QStringLiteral("&Файл"));
    QCOMPARE(w.Help->title(), QStringLiteral("&Помощь"));
    QCOMPARE(w.asdsa1->text(), QStringLiteral("&Экспорт базы"));
    QCOMPARE(w.Exit->text(), QStringLiteral("В&ыход"));
    QCOMPARE(w.About->text(), QStringLiteral("&О программе"));
    for (QAction* a : {w.asdsa1, w.Exit, w.About}) {
        QVERIFY(a->shortcut().isEmpty());
        QVERIFY(!a->icon().isNull());
        QCOMPARE(a->icon().availableSizes().value(0), QSize(40, 40));
    }
    QCOMPARE(w.FileMenu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, w.FileMenu), 40);
}

void MainWindowTest::tabOrderVisitsTheFieldsInTurn() {
    MainWindowHarness h;
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    // Change and Delete are disabled at start, so Tab passes them by.
    const QList<QWidget*> expected = {w.edRol,    w.mmText, w.edDate,  w.seKol,  w.edOut,
                                      w.edDatOut, w.btAdd,  w.Button1, w.sgTabl, w.edName};
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edName));
    for (QWidget* next : expected) {
        testsupport::pressKey(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // An editable combo box gives the focus to its line edit.
        if (focus && focus->parentWidget() == w.edRol)
            focus = w.edRol;
        QCOMPARE(focus, next);
    }
}

void MainWindowTest::loading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<int>("newActors");

    QTest::newRow("empty file") << QByteArray() << 2 << QStringList() << 0;
    const std::string three = line("1", "Один") + line("2", "Два") + line("3", "Три");
    QTest::newRow("three lines") << QByteArray::fromStdString(three) << 5
                                 << QStringList{" 1", " 2", " 3"} << 0;
    const std::string numbered = line("5", "A") + line("9", "B") + line("12", "C");
    QTest::newRow("numbers read from the lines")
        << QByteArray::fromStdString(numbered) << 5 << QStringList{" 5", " 9", " 12"} << 0;
    const std::string actors = line("1", "A", "Новый Актёр") + line("2", "B", "Новый Актёр") +
                               line("3", "C") + line("4", "D", "Юрий Никулин");
    QTest::newRow("one new actor on two lines, one line without, one preset")
        << QByteArray::fromStdString(actors) << 6 << QStringList{" 1", " 2", " 3", " 4"} << 1;
}

void MainWindowTest::loading() {
    QFETCH(QByteArray, file);
    QFETCH(int, rows);
    QFETCH(QStringList, numbers);
    QFETCH(int, newActors);

    MainWindowHarness h(file.toStdString());
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QVERIFY(h.messages.texts.isEmpty());
    QCOMPARE(h.rowCount(), rows);
    QCOMPARE(w.sgTabl->rowCount(), rows);
    QCOMPARE(w.sgTabl2->model()->rowCount(), rows);
    QCOMPARE(w.catalog.CurRow, rows - 1);
    QCOMPARE(h.filmCell(0, 0), QStringLiteral("   №"));
    QCOMPARE(h.filmCell(0, 1), QStringLiteral("         Название фильма"));
    QCOMPARE(w.sgTabl->model()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("         Название фильма"));
    for (int r = 1; r <= numbers.size(); ++r)
        QCOMPARE(w.sgTabl->model()->index(r - 1, 0).data().toString(), numbers[r - 1]);
    QCOMPARE(h.filmCell(rows - 1, 0), QString()); // the entry row shows nothing
    QCOMPARE(w.edRol->count(), 36 + newActors);
    QCOMPARE(w.edDate->text(), regional::todayDateText());
    QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.edName));
    QCOMPARE(w.sgTabl->currentRow(), 1);
    QCOMPARE(h.baseText(), file.toStdString()); // loading writes nothing
}

void MainWindowTest::missingFileIsReportedOnceAndCreated() {
    MainWindowHarness h(std::nullopt);
    QVERIFY(h.start());
    QTRY_COMPARE(h.messages.texts.size(), 1);
    QCOMPARE(h.messages.texts[0],
             QStringLiteral("Нет файла базы \"base.txt\" в папке программы. Список пуст."));
    QCOMPARE(h.messages.titles[0], regional::applicationTitle());
    QVERIFY(platform::fileExists(h.basePath()));
    QCOMPARE(h.baseText(), std::string());
    QCOMPARE(h.rowCount(), 2);
    QCOMPARE(h.window->catalog.CurRow, 1);

    // A later Add writes the first record into the new file.
    testsupport::typeText(h.window->edName, QStringLiteral("Фильм"));
    testsupport::clickButton(h.window->btAdd);
    QCOMPARE(h.messages.texts.size(), 1);
    QCOMPARE(h.rowCount(), 3);
    QCOMPARE(h.baseText().size(), std::size_t(167));
}

void MainWindowTest::lockedFileLeavesTheCatalogIncompleteAndRefusesRewrites() {
    const std::string original = line("1", "Первый");
    MainWindowHarness h(original);
    {
        LockHolder lock(h.basePath());
        QVERIFY(lock.held());
        QVERIFY(h.start());
        QTRY_COMPARE(h.messages.texts.size(), 1);
    }
    QCOMPARE(h.messages.texts[0], QStringLiteral("I/O error 32."));
    QVERIFY(h.messages.critical[0]);
    QCOMPARE(h.rowCount(), 2);
    QVERIFY(!h.window->catalog.complete());

    // Nothing read means a rewrite would destroy the catalog: Add refuses and changes
    // nothing, now that the lock is gone too. The message says that nothing was read.
    testsupport::typeText(h.window->edName, QStringLiteral("Второй"));
    testsupport::clickButton(h.window->btAdd);
    QCOMPARE(h.messages.texts.size(), 2);
    QCOMPARE(h.messages.texts[1],
             catalogmessages::refusal(testsupport::refusalOf(catalog::Refusal::Kind::Unread)));
    QCOMPARE(h.rowCount(), 2);
    QCOMPARE(h.window->edName->text(), QStringLiteral("Второй"));
    QCOMPARE(h.baseText(), original);
}

void MainWindowTest::readFailingPartWayKeepsTheRecordsBefore() {
    // The failure is a real read(2) error, injected by a preloaded library; so the test
    // runs again as a child process with that library, and the child does the checking.
    if (qEnvironmentVariableIsEmpty("FAILINJECT_CALL")) {
        const QString shim = qEnvironmentVariable("BRELVO_FAILINJECT");
        if (shim.isEmpty())
            QSKIP("BRELVO_FAILINJECT is not set (run through ctest)");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", shim);
        env.insert("FAILINJECT_CALL", "read");
        env.insert("FAILINJECT_AFTER", "1");     // the first piece reads, the second fails
        env.insert("FAILINJECT_PIECE", "65536"); // however much the program asks for
        env.insert("FAILINJECT_ERRNO", "5");     // EIO
        env.insert("FAILINJECT_MATCH", "base.txt");
        // Under AddressSanitizer its runtime wants to be the first library loaded.
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "verify_asan_link_order=0");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"-platform", "offscreen", "readFailingPartWayKeepsTheRecordsBefore"});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitCode() == 0, output.constData());
        QVERIFY2(
            output.contains("PASS   : MainWindowTest::readFailingPartWayKeepsTheRecordsBefore"),
            output.constData());
        return;
    }

    // 1000 records are more than the first piece the system hands over.
    std::string file;
    for (int n = 1; n <= 1000; ++n)
        file += line(QString::number(n), QStringLiteral("Фильм %1").arg(n),
                     QStringLiteral("Актёр %1").arg(n));
    MainWindowHarness h(file);
    QVERIFY(h.start());
    QTRY_COMPARE(h.messages.texts.size(), 1);
    QCOMPARE(h.messages.texts[0], QStringLiteral("I/O error 1117."));
    QVERIFY(h.messages.critical[0]);

    // The records of the first piece stay, each whole; the rest is not read.
    const int loaded = h.rowCount() - 2;
    QVERIFY2(loaded > 0 && loaded < 1000, qPrintable(QString::number(loaded)));
    QCOMPARE(loaded, int(64 * 1024 / 167));
    const QString last = QString::number(loaded);
    QCOMPARE(h.filmCell(loaded, 0), " " + last);
    QCOMPARE(regional::fromCp1251(h.window->catalog.records.row(loaded).DatOut),
             QStringLiteral(".  ."));
    QCOMPARE(h.window->edRol->count(), 36 + loaded); // their actors are offered
    QCOMPARE(h.window->catalog.CurRow, loaded + 1);

    // A rewrite now would lose the unread records: Add, Change and Delete refuse.
    testsupport::typeText(h.window->edName, QStringLiteral("Новый"));
    testsupport::clickButton(h.window->btAdd);
    h.clickFilmRow(1);
    testsupport::typeText(h.window->edName, QStringLiteral("!"));
    testsupport::clickButton(h.window->btChange);
    testsupport::clickButton(h.window->btDel);
    QCOMPARE(h.messages.texts.size(), 4);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(h.messages.texts[i], catalogmessages::refusal(testsupport::refusalOf(
                                          catalog::Refusal::Kind::Incomplete)));
    QCOMPARE(h.rowCount(), loaded + 2);
    QCOMPARE(h.filmCell(1, 1), QStringLiteral(" Фильм 1"));
    // Reads of base.txt keep failing in this process: look at the file by another name.
    const std::string other = h.dir.file("same-file.txt");
    QCOMPARE(::link(h.basePath().c_str(), other.c_str()), 0);
    QCOMPARE(testsupport::readFile(other), file);
}

void MainWindowTest::enterRules() {
    MainWindowHarness h(line("1", "Первый"));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    using testsupport::pressKey;

    // Enter in the name field clicks Add, which refuses the empty name.
    pressKey(w.edName, Qt::Key_Return);
    QCOMPARE(h.messages.texts.value(0),
             QStringLiteral("Введите хоть какое-нибудь название фильма"));

    // Enter in the memo starts a new line and clicks nothing.
    testsupport::typeText(w.mmText, QStringLiteral("ab"));
    pressKey(w.mmText, Qt::Key_Return);
    testsupport::typeText(w.mmText, QStringLiteral("cd"));
    QCOMPARE(w.mmText->toPlainText(), QStringLiteral("ab\ncd"));
    QCOMPARE(h.messages.texts.size(), 1);

    // Enter in the disk count beeps and runs nothing.
    pressKey(w.seKol, Qt::Key_Return);
    QCOMPARE(h.messages.texts.size(), 1);
    QCOMPARE(h.rowCount(), 3);

    // Escape clicks nothing.
    pressKey(w.edName, Qt::Key_Escape);
    QCOMPARE(h.messages.texts.size(), 1);
    QCOMPARE(h.rowCount(), 3);

    // Enter in the film list runs Add.
    testsupport::typeText(w.edName, QStringLiteral("Второй"));
    w.sgTabl->setFocus();
    pressKey(w.sgTabl, Qt::Key_Return);
    QCOMPARE(h.rowCount(), 4);
    QCOMPARE(h.filmCell(2, 1), QStringLiteral(" Второй"));

    // Enter on a focused button clicks that button, not Add.
    h.clickFilmRow(1);
    w.edName->end(false); // the caret as a click after the text leaves it
    testsupport::typeText(w.edName, QStringLiteral("!"));
    QVERIFY(w.btChange->isEnabled());
    w.btChange->setFocus();
    pressKey(w.btChange, Qt::Key_Return);
    QCOMPARE(h.rowCount(), 4);
    QCOMPARE(h.filmCell(1, 1), QStringLiteral(" Первый!"));
    QVERIFY(!w.btChange->isEnabled());

    // Space clicks a focused button too.
    w.Button1->setFocus();
    QTest::keyClick(w.Button1, Qt::Key_Space);
    QCOMPARE(w.edName->text(), QString());
    QVERIFY(!w.btDel->isEnabled());
}

void MainWindowTest::secondaryWindowsDoNotReload() {
    MainWindowHarness h(line("1", "Первый"));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    // Another program changes the file meanwhile: it is not read again.
    testsupport::writeFile(h.basePath(), line("1", "A") + line("2", "B"));

    for (auto* dialog :
         {static_cast<QDialog*>(h.about.get()), static_cast<QDialog*>(h.exportDialog.get())}) {
        bool shown = false;
        QTimer::singleShot(0, dialog, [dialog, &shown] {
            shown = QTest::qWaitForWindowActive(dialog);
            dialog->done(QDialog::Rejected);
        });
        if (dialog == h.about.get())
            w.AboutClick();
        else
            w.asdsa1Click();
        QVERIFY(shown);
        QVERIFY(!dialog->isVisible());
        // The main window is active again (the offscreen platform leaves that to us).
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCoreApplication::processEvents();
        QCOMPARE(h.rowCount(), 3);
        QCOMPARE(h.filmCell(1, 1), QStringLiteral(" Первый"));
    }
    // Leaving for another window and coming back does not reload either.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCoreApplication::processEvents();
    QCOMPARE(h.rowCount(), 3);
}

void MainWindowTest::applicationTitleFromFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("the program") << "/opt/brelvo/Brelvo1_0"
                                 << "Brelvo1_0";
    QTest::newRow("with an extension") << "C:/Programs/Brelvo1_0.exe"
                                       << "Brelvo1_0";
    QTest::newRow("upper case") << "/x/CATALOG.EXE"
                                << "Catalog";
    QTest::newRow("cut before the first dot") << "/x/My.Film.List.exe"
                                              << "My";
}

void MainWindowTest::applicationTitleFromFileName() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(regional::titleFromFileName(path), title);
}

BRELVO_GUI_TEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
