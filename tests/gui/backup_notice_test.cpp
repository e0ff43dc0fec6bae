// The main window's word on a base.bak that could not be brought up to date. ctest runs
// this program with every write of a backup's temporary file failing as on a full disk.

#include <QLineEdit>
#include <QPushButton>

#include "mainwindow_harness.h"

using testsupport::MainWindowHarness;
using testsupport::typeText;

namespace {

std::string line(int n, const QString& name) {
    return testsupport::catalogLineOf({QString::number(n), name, QStringLiteral("1"), {},
                                       QStringLiteral("01.02.2003")});
}

const QString kStale = QStringLiteral(
    "Не удалось обновить резервную копию \"base.bak\" (I/O error 112): в ней осталась более "
    "старая база, чем та, с которой была запущена программа.");

} // namespace

class BackupNoticeTest : public QObject {
    Q_OBJECT
private slots:
    void isSaidOnceAtTheSecondSaveOrAtTheEnd_data();
    void isSaidOnceAtTheSecondSaveOrAtTheEnd();
};

void BackupNoticeTest::isSaidOnceAtTheSecondSaveOrAtTheEnd_data() {
    QTest::addColumn<int>("adds");
    QTest::addColumn<int>("saidAfterAdd"); // 0: said when the window closes
    QTest::newRow("one Add: said at the end") << 1 << 0;
    QTest::newRow("two Adds: said at the second") << 2 << 2;
    QTest::newRow("three Adds: said once") << 3 << 2;
}

void BackupNoticeTest::isSaidOnceAtTheSecondSaveOrAtTheEnd() {
    if (qEnvironmentVariable("FAILINJECT_CALL") != QLatin1String("write"))
        QSKIP("the failing writes are injected by ctest (FAILINJECT_CALL is not set)");
    QFETCH(int, adds);
    QFETCH(int, saidAfterAdd);
    const std::string atStart = line(1, QStringLiteral("Первый"));
    MainWindowHarness h(atStart);
    testsupport::writeFile(h.dir.file("base.bak"), "yesterday's backup");
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    for (int add = 1; add <= adds; ++add) {
        typeText(w.edName, QStringLiteral("Фильм %1").arg(add));
        testsupport::clickButton(w.btAdd);
        // Every save is done whatever became of the backup.
        QCOMPARE(h.baseText().size(), std::size_t((1 + add) * 167));
        QCOMPARE(h.messages.texts.size(), saidAfterAdd != 0 && add >= saidAfterAdd ? 1 : 0);
    }
    w.close();
    QCOMPARE(h.messages.texts, QStringList{kStale});
    QVERIFY(!h.messages.critical[0]);
    QCOMPARE(testsupport::readFile(h.dir.file("base.bak")), std::string("yesterday's backup"));
    QCOMPARE(testsupport::listFolder(h.dir.path()), std::string("base.bak base.txt"));
}

BRELVO_GUI_TEST_MAIN(BackupNoticeTest)
#include "backup_notice_test.moc"
