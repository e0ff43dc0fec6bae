// A save whose last step fails: the sync of the folder after the new catalog took the old
// one's place. ctest runs this program with that failure injected into its fsync calls.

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

} // namespace

class RecordsSyncTest : public QObject {
    Q_OBJECT
private slots:
    void anAddTheSystemCannotConfirmIsDoneAndSaid();
};

void RecordsSyncTest::anAddTheSystemCannotConfirmIsDoneAndSaid() {
    if (qEnvironmentVariable("FAILINJECT_CALL") != QLatin1String("fsync"))
        QSKIP("the failing fsync is injected by ctest (FAILINJECT_CALL is not set)");
    MainWindowHarness h(line(1, QStringLiteral("Первый")));
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    typeText(w.edName, QStringLiteral("Второй"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts.size(), 1);
    QVERIFY(h.messages.critical[0]);
    QCOMPARE(h.messages.texts[0],
             QStringLiteral("Изменения записаны в файл базы \"base.txt\", но система не "
                            "подтвердила, что они сохранятся при внезапном отключении питания "
                            "(I/O error 1117)."));
    QCOMPARE(h.baseText().size(), std::size_t(2 * 167));
    // The save is done: the fields are cleared, so pressing Add again adds no second copy.
    QCOMPARE(w.edName->text(), QString());
    QCOMPARE(h.rowCount(), 4);

    // And the file is still this copy's: the next Add is written, not refused.
    typeText(w.edName, QStringLiteral("Третий"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts.size(), 1);
    QCOMPARE(h.baseText().size(), std::size_t(3 * 167));
    QCOMPARE(h.filmCell(3, 1), QStringLiteral(" Третий"));
}

BRELVO_GUI_TEST_MAIN(RecordsSyncTest)
#include "records_sync_test.moc"
