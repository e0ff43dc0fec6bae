// Add, Change and Delete in the main window on a catalog of 9998 records, each beside the
// raw write of the same bytes (write, fsync, rename, fsync of the folder) in the same run.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "forms/About.h"
#include "forms/Export.h"
#include "bench_util.h"
#include "forms/brelvo.h"
#include "controls/application.h"
#include "controls/filmgrid.h"
#include "controls/memo.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    controls::Application app(argc, argv);
    std::string folder = (std::filesystem::temp_directory_path() / "brelvo-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    const int records = catalog::kMaxRecords - 1;
    const std::string text = bench::catalogText(records);
    std::ofstream(folder + "/base.txt", std::ios::binary) << text;

    catalog::Catalog catalog;

    TfmCatalog window(catalog, folder);
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        std::exit(1);
    if (!QTest::qWaitFor([&] { return !window.catalog.BasePath.empty(); }))
        std::exit(1);
    QCoreApplication::processEvents();

    // A message window would wait for a user who is not there: say so and stop.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            std::fprintf(stderr, "unexpected message window: %s\n",
                         qPrintable(modal->findChild<QLabel*>()
                                        ? modal->findChild<QLabel*>()->text()
                                        : modal->windowTitle()));
            std::exit(1);
        }
    });
    watchdog.start(100);

    std::vector<double> add, change, del, raw;
    for (int i = 0; i < 7; ++i) {
        raw.push_back(bench::millisecondsOf([&] { bench::rawReplace(folder, text); }));
        window.edName->setText(QStringLiteral("Новый фильм"));
        add.push_back(bench::millisecondsOf([&] { window.btAdd->click(); }));
        window.sgTabl->setCurrentRow(records / 2);
        window.sgTablClick();
        window.edName->setText(QStringLiteral("Изменённый фильм"));
        // A full-width note wraps in the memo and would come back longer than its column.
        window.mmText->setPlainText(QStringLiteral("заметка"));
        change.push_back(bench::millisecondsOf([&] { window.btChangeClick(); }));
        window.sgTabl->setCurrentRow(records / 3); // the rows below move up and are renumbered
        del.push_back(bench::millisecondsOf([&] { window.btDel->click(); }));
    }
    std::printf("Record operations on %d records (median of 7)\n", records);
    const double baseline = bench::median(raw);
    bench::printRow("Add", bench::median(add), baseline, "raw write of the file", 1.5);
    bench::printRow("Change", bench::median(change), baseline, "raw write of the file", 1.5);
    bench::printRow("Delete", bench::median(del), baseline, "raw write of the file", 1.5);
    std::filesystem::remove_all(folder);
    return 0;
}
