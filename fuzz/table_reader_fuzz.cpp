// Any bytes as a table to import: reading never crashes or hangs, every row written out
// again reads back as the same fields, and the reading, fitted or not, gives only records
// that a catalog line holds, without control characters.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/csvtable.h"
#include "core/recordstore.h"
#include "core/tableimport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const char separator = csvtable::TableReader::separatorOf(text);
    csvtable::TableReader reader(text, separator);
    csvtable::TableRow row;
    std::string written;
    std::vector<std::vector<std::string>> rows;
    int lastLine = 0;
    while (reader.next(row)) {
        if (row.line <= lastLine || row.fields.empty())
            std::abort();
        lastLine = row.line;
        csvtable::appendRow(written, {row.fields.begin(), row.fields.end()}, separator);
        rows.push_back(row.fields);
    }
    csvtable::TableReader again(written, separator);
    for (const auto& fields : rows) {
        if (!again.next(row) || row.fields != fields)
            std::abort();
    }
    if (again.next(row))
        std::abort();

    tableimport::Rules rules;
    rules.today = "01.01.2025";
    rules.emptyDateGiven = "  .  .  ";
    rules.dateGiven = [](std::string_view date) -> std::optional<std::string> {
        if (date.size() > 8)
            return std::nullopt;
        return std::string(date);
    };
    // Both ways: rows that do not fit left out, and fitted.
    for (const bool fit : {false, true}) {
        const tableimport::Layout layout = tableimport::settle(text, rules, {});
        tableimport::Result result = tableimport::readTable(text, rules, 0, layout.asChoices(fit));
        if (result.added != static_cast<int>(result.records.size()) ||
            (result.refusal != tableimport::TableRefusal::None &&
             (result.added != 0 || !result.notAdded.empty())) ||
            (!fit && !result.fitted.empty()))
            std::abort();
        // Every record a catalog line holds, with no control character nor byte without
        // a character in it.
        catalog::RecordStore store;
        for (catalog::Record& record : result.records) {
            for (int c = 0; c < catalog::kColumnCount; ++c)
                for (const char ch : record[c])
                    if (static_cast<unsigned char>(ch) < 0x20 ||
                        static_cast<unsigned char>(ch) == 0x98)
                        std::abort();
            store.append(std::move(record));
        }
        for (int r = 1; r <= store.recordCount(); ++r) {
            std::string line;
            if (!store.appendLine(r, line))
                std::abort();
        }
        // The report names rows of the table; the preview shows at most what it is asked.
        const std::string report = tableimport::reportText(
            text, layout, result, ';', [](const tableimport::RowReport&) { return "x"; });
        if (report.empty() !=
            (result.notAdded.empty() && result.fitted.empty() && result.rowsPastFull == 0))
            std::abort();
        if (tableimport::preview(text, layout, 3).size() > 3)
            std::abort();
    }
    return 0;
}
