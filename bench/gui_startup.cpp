// Start-up to a loaded, painted main window: a catalog of 9999 full-width records beside
// an empty catalog, in one run, under the offscreen platform.

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "About.h"
#include "Export.h"
#include "bench_util.h"
#include "brelvo.h"
#include "controls/application.h"

namespace {

std::string makeFolder(const std::string& content) {
    std::string pattern = (std::filesystem::temp_directory_path() / "brelvo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::exit(1);
    std::ofstream(pattern + "/base.txt", std::ios::binary) << content;
    return pattern;
}

double startUp(const std::string& folder) {
    return bench::millisecondsOf([&] {
        TfmCatalog window(folder);
        TfmAbout about(&window);
        TfmExport exportDialog(window.catalog.records, folder, &window);
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            std::exit(1);
        if (!QTest::qWaitFor([&] { return !window.catalog.BasePath.empty(); }))
            std::exit(1);
        window.grab(); // paints every control, the filled film list among them
    });
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    controls::Application app(argc, argv);
    const std::string empty = makeFolder("");
    const std::string full = makeFolder(bench::catalogText(catalog::kMaxRecords));
    startUp(empty); // warm up fonts and styles

    std::vector<double> emptyTimes, fullTimes;
    for (int i = 0; i < 7; ++i) {
        emptyTimes.push_back(startUp(empty));
        fullTimes.push_back(startUp(full));
    }
    std::printf("Start-up to a loaded, painted main window (median of 7)\n");
    bench::printRow("9999 records", bench::median(fullTimes), bench::median(emptyTimes),
                    "empty catalog");
    std::filesystem::remove_all(empty);
    std::filesystem::remove_all(full);
    return 0;
}
