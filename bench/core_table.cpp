// The catalog as a spreadsheet table, 9999 full-width records: the export beside a durable
// write of a file of the same size, and the import of its rows beside loading the catalog
// file, measured in the same run.
//
//   bench_core_table [runs]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdlib.h>
#include <string>

#include "bench_util.h"
#include "core/catalog.h"
#include "core/tableexport.h"
#include "core/tableimport.h"

namespace {

// A full-width record whose disk count and dates are what the import takes.
catalog::Record importableRecord(int n) {
    catalog::Record r = bench::fullWidthRecord(n);
    r.Kol = std::to_string(100 + n % 900);
    r.Date = "21.12.2024";
    r.DatOut = "12.03.05";
    return r;
}

// A spreadsheet's table of films: UTF-8, a header of natural names and rows of about 150
// bytes, as the import window meets them.
std::string bigTable(int rows) {
    std::string text = "Название;Дисков;Актёры;Примечания;Кому отдал;Когда отдал\r\n";
    text.reserve(static_cast<std::size_t>(rows) * 160);
    for (int n = 1; n <= rows; ++n)
        text += "Фильм номер " + std::to_string(n) + " с длинным названием;" +
                std::to_string(1 + n % 3) + ";Актёр Актёров, Другой;Примечание к фильму " +
                std::to_string(n) + ";Петя;01.02.03\r\n";
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    std::string folder = (std::filesystem::temp_directory_path() / "brelvo-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    const int records = catalog::kMaxRecords;
    std::string base;
    for (int n = 1; n <= records; ++n)
        base += catalog::catalogLine(importableRecord(n)) + "\r\n";
    const std::string basePath = folder + "/base.txt";
    std::ofstream(basePath, std::ios::binary) << base;

    catalog::Catalog c;
    c.BasePath = basePath;
    c.CurRow = 1;
    c.loadRecords();

    const std::string tablePath = folder + "/table.csv";
    const double exportMs = bench::medianOf(
        runs, [&] { tableexport::writeTable(tablePath, c.records, ';', basePath); });
    const std::string table = tableexport::tableText(c.records, ';');
    const double writeMs = bench::medianOf(runs, [&] { bench::rawReplace(folder, table); });

    tableimport::Rules rules;
    rules.today = "26.12.2026";
    rules.emptyDateGiven = "  .  .  ";
    rules.dateGiven = [](std::string_view d) { return std::optional<std::string>(d); };
    int added = 0;
    const double importMs = bench::medianOf(runs, [&] {
        catalog::RecordStore store;
        catalog::ActorList actors;
        tableimport::Result result = tableimport::readTable(table, rules, store.recordCount());
        for (catalog::Record& record : result.records) {
            actors.offer(record.Rol);
            store.append(std::move(record));
        }
        added = result.added;
    });
    const double loadMs = bench::medianOf(runs, [&] {
        catalog::Catalog fresh;
        fresh.BasePath = basePath;
        fresh.CurRow = 1;
        fresh.loadRecords();
    });
    // The import window: its first look at a table far past the catalog's size (guesses,
    // the preview's rows and the counts, fitting on), and the counts again after a changed
    // choice for a table the catalog can take whole.
    const std::string big = bigTable(100000);
    std::size_t previewRows = 0;
    int bigRows = 0;
    const double firstLookMs = bench::medianOf(runs, [&] {
        const tableimport::Layout layout = tableimport::settle(big, rules, {});
        previewRows = tableimport::preview(big, layout, 20).size();
        bigRows =
            tableimport::countsOf(tableimport::readTable(big, rules, 0, layout.asChoices(true)))
                .rows;
    });
    const tableimport::Layout layout = tableimport::settle(table, rules, {});
    int counted = 0;
    const double changedMs = bench::medianOf(runs, [&] {
        tableimport::Choices choices = layout.asChoices(true);
        (*choices.fields)[catalog::colText] = tableimport::kNotRead; // the note not read
        counted = tableimport::countsOf(tableimport::readTable(table, rules, 0, choices)).added;
    });
    if (previewRows != 20 || bigRows != 100000 || counted != records) {
        std::fprintf(stderr,
                     "the window's reading saw %zu, %d, %d rows: the figures would mean nothing\n",
                     previewRows, bigRows, counted);
        return 1;
    }
    if (added != records) {
        std::fprintf(stderr, "the import added %d of %d rows: the figures would mean nothing\n",
                     added, records);
        return 1;
    }
    std::printf(
        "The catalog as a table, %d full-width records, %zu bytes of table (median of %d)\n",
        records, table.size(), runs);
    bench::printRow("export to a table", exportMs, writeMs, "durable write of as many bytes", 2.0);
    bench::printRow("import of the table's rows", importMs, loadMs, "loading the catalog file",
                    3.0);
    std::printf("%-34s %9.2f ms   (%zu bytes, 100000 rows; aim: within 300 ms: %s)\n",
                "import window, first look", firstLookMs, big.size(),
                firstLookMs <= 300 ? "met" : "missed");
    std::printf("%-34s %9.2f ms   (%d rows; aim: within 100 ms: %s)\n",
                "import window, a changed choice", changedMs, records,
                changedMs <= 100 ? "met" : "missed");
    std::filesystem::remove_all(folder);
    return 0;
}
