// Find on a catalog of 9999 full-width records when nothing matches (every record is
// looked at), beside a plain byte scan of the same file's bytes for the same text.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string_view>

#include "bench_util.h"
#include "core/catalog.h"
#include "core/catalogsearch.h"

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "brelvo-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    const int records = catalog::kMaxRecords;
    const std::string text = bench::catalogText(records);
    std::ofstream(folder + "/base.txt", std::ios::binary) << text;

    catalog::Catalog c;
    c.BasePath = folder + "/base.txt";
    c.CurRow = 1;
    c.loadRecords();

    // "Бондарчук" in Windows-1251: in no record. Its first letter, folded, starts a run
    // of its own in some records' fields, as real texts have many near misses.
    const std::string needle = "\xC1\xEE\xED\xE4\xE0\xF0\xF7\xF3\xEA";
    const catalog::TextSearch search(needle);
    int found = -1;
    std::size_t scanned = 0;
    const int runs = 51;
    const double find = bench::medianOf(runs, [&] { found = search.findAfter(c.records, 1); });
    const double scan = bench::medianOf(runs, [&] {
        scanned = std::string_view(text).find(needle);
    });
    if (found != 0 || scanned != std::string_view::npos) {
        std::fprintf(stderr, "the text was found: the figures would mean nothing\n");
        return 1;
    }
    std::printf("Find with no match in %d full-width records (median of %d)\n", records, runs);
    std::printf("%-34s %9.2f ms   %-34s %9.2f ms   ratio %5.2f   (aim under 10 ms: %s)\n",
                "find, letter case and \"ё\" folded", find, "byte scan of the file's bytes",
                scan, scan > 0 ? find / scan : 0.0, find < 10 ? "met" : "missed");
    std::filesystem::remove_all(folder);
    return 0;
}
