// The import window, each figure beside a baseline of the same run:
// - a table of 100,000 rows (15 MB) from its file to the window shown and painted with its
//   preview and counts, beside reading the file's bytes;
// - the counts after a changed choice for 9,999 rows, beside loading a catalog file of as
//   many records;
// - "Добавить" of 9,999 rows to a catalog whose film list is painted, to the summary shown,
//   beside a durable write of the catalog file it leaves.
//
//   bench_gui_import [runs]

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>

#include "bench_util.h"
#include "controls/application.h"
#include "forms/Import.h"
#include "forms/brelvo.h"
#include "forms/tabletransfer.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Rows that come in as they stand, in UTF-8 as a spreadsheet writes them: about 150 bytes
// each with Cyrillic names, actors and notes.
std::string tableText(int rows) {
    std::string text = "Название;Дисков;В ролях;Примечание;Кому отдал;Когда отдал\r\n";
    for (int n = 1; n <= rows; ++n)
        text += "Фильм номер " + std::to_string(n) + " из коллекции;" + std::to_string(1 + n % 3) +
                ";Актёр " + std::to_string(n % 500) + " Фамилия;заметка о фильме " +
                std::to_string(n) + " из коллекции;" + (n % 7 == 0 ? "Петя;05.01.24" : ";") +
                "\r\n";
    return text;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void printAimRow(const char* what, double ms, double baselineMs, const char* baseline,
                 double aimMs) {
    std::printf("%-40s %9.2f ms   %-36s %9.2f ms   (aim under %.0f ms: %s)\n", what, ms, baseline,
                baselineMs, aimMs, ms <= aimMs ? "met" : "missed");
}

// Presses "Добавить" once the import window is up and notes when the summary shows, which
// it then closes: the time from the press to the summary.
class AddTimer : public QObject {
public:
    explicit AddTimer(TfmCatalog& window) : window_(window) {
        qApp->installEventFilter(this);
        poll_.setInterval(0);
        connect(&poll_, &QTimer::timeout, this, [this] {
            if (!window_.fmImport || !window_.fmImport->isVisible() || pressed_)
                return;
            pressed_ = true;
            start_ = Clock::now();
            window_.fmImport->btAdd->click();
        });
        poll_.start();
    }
    double ms = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* shown = qobject_cast<QDialog*>(watched);
        if (pressed_ && ms == 0 && event->type() == QEvent::Show && shown &&
            shown != window_.fmImport) {
            ms = msSince(start_);
            QTimer::singleShot(0, shown, [shown] { shown->accept(); });
        }
        return false;
    }

private:
    TfmCatalog& window_;
    QTimer poll_;
    bool pressed_ = false;
    Clock::time_point start_;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    controls::Application app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 11;
    std::string folder = (std::filesystem::temp_directory_path() / "brelvo-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    const std::string big = folder + "/big.csv";
    std::ofstream(big, std::ios::binary) << tableText(100000);
    const std::string full = folder + "/full.csv";
    std::ofstream(full, std::ios::binary) << tableText(catalog::kMaxRecords);
    const tableimport::Rules rules = tabletransfer::importRules();

    // --- The big table to the painted window.
    std::vector<double> shown, read;
    TfmImport window;
    for (int i = 0; i < runs; ++i) {
        read.push_back(bench::millisecondsOf([&] { (void)readWhole(big); }));
        const Clock::time_point start = Clock::now();
        window.load(QString::fromStdString(big),
                    tabletransfer::readTableFile(QString::fromStdString(big)), rules, 0);
        window.show();
        window.repaint();
        shown.push_back(msSince(start));
        window.hide();
        window.release();
    }
    const std::size_t bigSize = std::filesystem::file_size(big);

    // --- A changed choice over 9,999 rows: the disk count's column read no more, and read
    // again.
    window.load(QString::fromStdString(full),
                tabletransfer::readTableFile(QString::fromStdString(full)), rules, 0);
    window.show();
    QCoreApplication::processEvents();
    QComboBox* count = window.fieldChoice(1);
    std::vector<double> recount, loading;
    const std::string catalogPath = folder + "/base.txt";
    { std::ofstream(catalogPath, std::ios::binary) << bench::catalogText(catalog::kMaxRecords); }
    for (int i = 0; i < runs; ++i) {
        recount.push_back(bench::millisecondsOf([&] {
            QTest::keyClick(count, i % 2 == 0 ? Qt::Key_Home : Qt::Key_End);
            window.repaint();
        }));
        loading.push_back(bench::millisecondsOf([&] {
            catalog::Catalog c;
            c.BasePath = catalogPath;
            c.CurRow = 1;
            c.loadRecords();
        }));
    }
    window.hide();
    window.release();

    // --- "Добавить" of 9,999 rows to an empty catalog in a painted main window.
    std::vector<double> add, durable;
    std::ofstream(catalogPath, std::ios::binary | std::ios::trunc) << "";
    {
        catalog::Catalog c;
        TfmCatalog main(c, folder);
        main.show();
        if (!QTest::qWaitForWindowActive(&main) ||
            !QTest::qWaitFor([&] { return !main.catalog.BasePath.empty(); }))
            return 1;
        QCoreApplication::processEvents();
        for (int i = 0; i < runs; ++i) {
            AddTimer timer(main);
            main.FormFileDrop(QString::fromStdString(full));
            if (timer.ms == 0 || main.catalog.records.recordCount() != catalog::kMaxRecords) {
                std::fprintf(stderr, "the import added %d records\n",
                             main.catalog.records.recordCount());
                return 1;
            }
            add.push_back(timer.ms);
            const std::string written = readWhole(catalogPath);
            durable.push_back(bench::millisecondsOf([&] { bench::rawReplace(folder, written); }));
            main.UndoItemClick();
        }
    }

    std::printf("The import window (median of %d)\n", runs);
    char what[80];
    std::snprintf(what, sizeof what, "window of a %.1f MB table, painted", bigSize / 1e6);
    printAimRow(what, bench::median(shown), bench::median(read), "reading the file's bytes", 300);
    printAimRow("counts after a choice, 9999 rows", bench::median(recount), bench::median(loading),
                "loading 9999 catalog records", 100);
    // (Latin words: the columns are counted in bytes.)
    bench::printRow("Add of 9999 rows, to the summary", bench::median(add), bench::median(durable),
                    "durable write of the catalog", 3.0);
    std::filesystem::remove_all(folder);
    return 0;
}
