// Start-up to a loaded, painted main window: a catalog of 9999 full-width records beside
// an empty catalog, in one run, under the offscreen platform.

#include <QApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "forms/About.h"
#include "forms/Export.h"
#include "bench_util.h"
#include "forms/brelvo.h"
#include "controls/application.h"

namespace {

std::string makeFolder(const std::string& content) {
    std::string pattern = (std::filesystem::temp_directory_path() / "brelvo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::exit(1);
    std::ofstream(pattern + "/base.txt", std::ios::binary) << content;
    return pattern;
}

// The time from creating the windows to the painted main window. Then, untimed, lets the
// window go on for settleMs (the actor list fills after the first paint) before it is
// closed, and lets what closing leaves behind run, so that none of it falls into the next
// start-up.
double startUp(const std::string& folder, int settleMs = 0) {
    double ms = 0;
    {
        const auto start = std::chrono::steady_clock::now();
        catalog::Catalog catalog;
        TfmCatalog window(catalog, folder);
        TfmAbout about(&window);
        TfmExport exportDialog(window.catalog.records, folder, &window);
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            std::exit(1);
        if (!QTest::qWaitFor([&] { return !window.catalog.BasePath.empty(); }))
            std::exit(1);
        window.grab(); // paints every control, the filled film list among them
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count();
        QTest::qWait(settleMs);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    controls::Application app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--peak-of-start-up") {
        startUp(argv[2], 50); // the actor list fills after the first paint
        bench::printOwnPeakKilobytes();
        return 0;
    }
    const std::string empty = makeFolder("");
    const std::string full = makeFolder(bench::catalogText(catalog::kMaxRecords));
    startUp(empty); // warm up fonts and styles

    // Each start-up in memory the allocator kept from the ones before, and each in memory
    // it has just given back to the system.
    bench::keepFreedMemory();
    for (const bool fresh : {false, true}) {
        std::vector<double> emptyTimes, fullTimes;
        for (int i = 0; i < 15; ++i) {
            for (auto [folder, times] : {std::pair{&empty, &emptyTimes}, {&full, &fullTimes}}) {
                if (fresh)
                    bench::giveFreedMemoryBack();
                times->push_back(startUp(*folder));
            }
        }
        std::printf("Start-up to a loaded, painted main window, %s (median of 15)\n",
                    fresh ? "memory given back before each" : "memory reused");
        bench::printRow("9999 records", bench::median(fullTimes), bench::median(emptyTimes),
                        "empty catalog", 1.3);
    }
    const long peakFull = bench::peakKilobytesOfRun("--peak-of-start-up '" + full + "'");
    const long peakEmpty = bench::peakKilobytesOfRun("--peak-of-start-up '" + empty + "'");
    std::printf("peak memory after start-up: %.1f MB with 9999 records, %.1f MB empty: %+.1f MB "
                "(aim +3 MB: %s)\n",
                peakFull / 1024.0, peakEmpty / 1024.0, (peakFull - peakEmpty) / 1024.0,
                peakFull - peakEmpty <= 3 * 1024 ? "met" : "missed");
    std::filesystem::remove_all(empty);
    std::filesystem::remove_all(full);
    return 0;
}
