// "Найти все" over 9,999 records that all match: from the button to the window of every
// match shown and painted, beside opening the same window with one match.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "bench_util.h"
#include "controls/application.h"
#include "forms/Find.h"
#include "forms/Found.h"
#include "forms/brelvo.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every film's name holds "фильм"; one also holds "маяк".
std::string catalogText(int records) {
    std::string text;
    for (int n = 1; n <= records; ++n) {
        catalog::Record r = bench::fullWidthRecord(n);
        r.Name = "\xD4\xE8\xEB\xFC\xEC " + std::to_string(n) +
                 (n == records / 2 ? " \xEC\xE0\xFF\xEA" : "");
        text += catalog::catalogLine(r) + "\r\n";
    }
    return text;
}

// The median time from the click on "Найти все" to the window shown and painted.
double findAllTime(TfmCatalog& window, const QString& text, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (window.fmFind && window.fmFind->isVisible() && start == Clock::time_point()) {
                window.fmFind->edFind->setText(text);
                start = Clock::now();
                window.fmFind->btFindAll->click();
            } else if (window.fmFound && window.fmFound->isVisible()) {
                // The modal loop runs: what it posted for painting goes first.
                QCoreApplication::processEvents();
                times.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                poll.stop();
                window.fmFound->reject();
            }
        });
        poll.start();
        window.FindItem->trigger();
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    controls::Application app(argc, argv);
    const int records = catalog::kMaxRecords;
    const int runs = 21;
    std::string folder = (std::filesystem::temp_directory_path() / "brelvo-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    std::ofstream(folder + "/base.txt", std::ios::binary) << catalogText(records);
    double all = 0, one = 0;
    {
        catalog::Catalog catalog;
        TfmCatalog window(catalog, folder);
        window.show();
        if (!QTest::qWaitForWindowActive(&window) ||
            !QTest::qWaitFor([&] { return !window.catalog.BasePath.empty(); }))
            return 1;
        QCoreApplication::processEvents();
        all = findAllTime(window, QStringLiteral("фильм"), runs);
        if (window.fmFound->windowTitle() != QStringLiteral("Найдено: %1").arg(records))
            return 1;
        one = findAllTime(window, QStringLiteral("маяк"), runs);
    }
    std::filesystem::remove_all(folder);
    std::printf("\"Найти все\" on %d records (median of %d)\n", records, runs);
    std::printf("%-34s %9.2f ms   %-34s %9.2f ms   (aim under 50 ms: %s)\n",
                "every record matching", all, "one record matching", one,
                all < 50 ? "met" : "missed");
    return 0;
}
