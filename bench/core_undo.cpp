// What an Undo costs with a full catalog: taking back a Delete in the middle of 9,999
// records (the record put back, the numbers below given back) and rewriting the file, beside
// the least a durable write of the same bytes costs, measured in the same run.
//
//   bench_core_undo [folder] [runs]
//
// folder: where to make the scratch folder (default $TMPDIR or /tmp); the cost is mostly the
// fsync of the disk it is on. runs: how many times each figure is measured (default 15).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "core/catalog.h"

int main(int argc, char** argv) {
    const std::string parent = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    std::string folder = parent + "/brelvo-bench-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const int count = catalog::kMaxRecords;
    const std::string bytes = bench::catalogText(count);
    std::ofstream(folder + "/" + catalog::kCatalogFileName, std::ios::binary) << bytes;

    catalog::Catalog c;
    c.BasePath = folder + "/" + catalog::kCatalogFileName;
    c.CurRow = 1;
    c.loadRecords();
    std::vector<double> undos, changeUndos, raws;
    for (int i = 0; i < runs; ++i) {
        c.history.remove(c.records, count / 2);
        c.rewrite(c.records.recordCount());
        undos.push_back(bench::millisecondsOf([&] {
            c.history.undo(c.records);
            c.rewrite(c.records.recordCount());
        }));
        catalog::Record changed(c.records.row(count / 2));
        changed.Name = "\xC3\xE0\xF0\xE0\xE6"; // another name
        c.history.replace(c.records, count / 2, changed);
        c.rewrite(c.records.recordCount());
        changeUndos.push_back(bench::millisecondsOf([&] {
            c.history.undo(c.records);
            c.rewrite(c.records.recordCount());
        }));
        raws.push_back(bench::millisecondsOf([&] { bench::rawReplace(folder, bytes); }));
    }
    std::string after;
    {
        std::ifstream in(c.BasePath, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (after != bytes) {
        std::fprintf(stderr, "the undone catalog is not the file it was\n");
        return 1;
    }
    std::printf("Undo with %d records, each followed by its rewrite (median of %d)\n", count, runs);
    bench::printRow("undo of a delete in the middle", bench::median(undos), bench::median(raws),
                    "write+fsync+rename+fsync", 1.5);
    bench::printRow("undo of a change in the middle", bench::median(changeUndos),
                    bench::median(raws), "write+fsync+rename+fsync", 1.5);
    std::filesystem::remove_all(folder);
    return 0;
}
