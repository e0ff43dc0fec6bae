// Opening the lent-disks window over 9999 records of which half are lent, to the window
// shown and painted, beside opening it over the same records with nothing lent.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "forms/Loans.h"
#include "bench_util.h"
#include "forms/brelvo.h"
#include "controls/application.h"

namespace {

// The catalog of full-width records; every other one lent, to one of 700 people.
std::string catalogText(int records, bool lent) {
    std::string text;
    for (int n = 1; n <= records; ++n) {
        catalog::Record r = bench::fullWidthRecord(n);
        r.Kol = std::to_string(n % 3 + 1);
        r.Out = lent && n % 2 ? "\xC4\xF0\xF3\xE3 " + std::to_string(n * 7 % 700) : "";
        r.DatOut = std::to_string(n % 28 + 10) + ".0" + std::to_string(n % 9 + 1) + "." +
                   std::to_string(n % 30 + 10);
        text += catalog::catalogLine(r) + "\r\n";
    }
    return text;
}

// The median time from the menu command to the window shown and painted, over runs.
double openingTime(TfmCatalog& window, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        QTimer::singleShot(0, &window, [&] {
            // The modal loop runs: the window is shown; what it posted for painting goes.
            QCoreApplication::processEvents();
            times.push_back(std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - start)
                                .count());
            window.fmLoans->reject();
        });
        window.LentItem->trigger();
    }
    return bench::median(times);
}

double measure(bool lent, int records, int runs) {
    std::string folder = (std::filesystem::temp_directory_path() / "brelvo-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        std::exit(1);
    std::ofstream(folder + "/base.txt", std::ios::binary) << catalogText(records, lent);
    double ms = 0;
    {
        catalog::Catalog catalog;
        TfmCatalog window(catalog, folder);
        window.show();
        if (!QTest::qWaitForWindowActive(&window) ||
            !QTest::qWaitFor([&] { return !window.catalog.BasePath.empty(); }))
            std::exit(1);
        QCoreApplication::processEvents();
        ms = openingTime(window, runs);
    }
    std::filesystem::remove_all(folder);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    controls::Application app(argc, argv);
    const int records = catalog::kMaxRecords;
    const int runs = 21;
    const double half = measure(true, records, runs);
    const double none = measure(false, records, runs);
    std::printf("The lent-disks window on %d records (median of %d openings)\n", records, runs);
    std::printf("%-34s %9.2f ms   %-34s %9.2f ms   ratio %5.2f   (aim under 50 ms: %s)\n",
                "opening, half of them lent", half, "the same, nothing lent", none,
                none > 0 ? half / none : 0.0, half < 50 ? "met" : "missed");
    return 0;
}
