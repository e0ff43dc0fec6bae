// A save that fails leaves the window and the file telling one story: the window shows the
// change (the film list, the undo and redo items), the next chance writes it (here the end
// of the run), and when that chance fails too the user reads that base.txt does not hold it.
// Over the real main window and a catalog file without write permission.

#include <filesystem>

#include "forms/catalogmessages.h"
#include "mainwindow_harness.h"

using testsupport::MainWindowHarness;

namespace {

QStringList threeFilms() {
    return {QStringLiteral("Ирония судьбы"), QStringLiteral("Гараж"), QStringLiteral("Берёзка")};
}

std::string catalogOfNames(const QStringList& names) {
    std::string text;
    for (int i = 0; i < names.size(); ++i)
        text += testsupport::catalogLineOf({QString::number(i + 1),
                                            names[i],
                                            QStringLiteral("1"),
                                            {},
                                            QStringLiteral("01.01.26"),
                                            {},
                                            {},
                                            {}});
    return text;
}

void setWritable(const std::string& path, bool writable) {
    namespace fs = std::filesystem;
    fs::permissions(testsupport::fsPath(path), writable
                                                   ? fs::perms::owner_read | fs::perms::owner_write
                                                   : fs::perms::owner_read);
}

QStringList namesInFilmList(MainWindowHarness& h) {
    QStringList names;
    for (int r = 1; r < h.rowCount() - 1; ++r)
        names << h.filmCell(r, 1).mid(1);
    return names;
}

const QString kNotInTheFile = QStringLiteral(
    "Последние изменения каталога не удалось записать в файл базы \"base.txt\": в нём их нет, и "
    "с закрытием программы они пропадут.");

} // namespace

class EditFailuresTest : public QObject {
    Q_OBJECT
private slots:
    void aFailedUndoShowsTheStepTakenAndTheEndWritesIt_data();
    void aFailedUndoShowsTheStepTakenAndTheEndWritesIt();
};

void EditFailuresTest::aFailedUndoShowsTheStepTakenAndTheEndWritesIt_data() {
    QTest::addColumn<bool>("writableAtTheEnd");
    QTest::newRow("the file writable again at the end") << true;
    QTest::newRow("the file still refused at the end") << false;
}

void EditFailuresTest::aFailedUndoShowsTheStepTakenAndTheEndWritesIt() {
    QFETCH(bool, writableAtTheEnd);
    MainWindowHarness h(catalogOfNames(threeFilms()));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    h.clickFilmRow(2);
    testsupport::clickButton(w.btDel);
    const std::string afterDelete = h.baseText();
    QVERIFY(afterDelete == catalogOfNames({threeFilms()[0], threeFilms()[2]}));

    setWritable(h.basePath(), false);
    w.UndoItem->trigger();
    // The system's word, in the error box; the film is back in the list, and the menu offers
    // to delete it again, as the records in memory have it.
    QCOMPARE(h.messages.texts, QStringList{QStringLiteral("File access denied.")});
    QCOMPARE(h.messages.critical, QList<bool>{true});
    QCOMPARE(namesInFilmList(h), threeFilms());
    QCOMPARE(w.RedoItem->text(), QStringLiteral("&Повторить удаление «Гараж»"));
    QVERIFY(w.RedoItem->isEnabled());
    QCOMPARE(w.sgTabl->currentRow(), 2);
    QVERIFY(h.baseText() == afterDelete);

    setWritable(h.basePath(), writableAtTheEnd);
    h.messages.texts.clear();
    w.close();
    if (writableAtTheEnd) {
        QVERIFY(h.messages.texts.isEmpty());
        QVERIFY(h.baseText() == catalogOfNames(threeFilms()));
    } else {
        QCOMPARE(h.messages.texts,
                 QStringList{kNotInTheFile + QStringLiteral("\n\nFile access denied.")});
        QVERIFY(h.baseText() == afterDelete);
    }
    setWritable(h.basePath(), true);
}

BRELVO_GUI_TEST_MAIN(EditFailuresTest)
#include "edit_failures_test.moc"
