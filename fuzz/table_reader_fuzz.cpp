// Any bytes as a table to import: reading never crashes or hangs, every row written out
// again reads back as the same fields, and the import appends only records that a catalog
// line can hold.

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
    tableimport::Result result = tableimport::readTable(text, rules, 0);
    catalog::RecordStore store;
    for (catalog::Record& record : result.records)
        store.append(std::move(record));
    if (store.recordCount() != result.added || (result.refusal != tableimport::TableRefusal::None &&
                                                (result.added != 0 || !result.notAdded.empty())))
        std::abort();
    for (int r = 1; r <= store.recordCount(); ++r) {
        std::string line;
        if (!store.appendLine(r, line))
            std::abort();
    }
    return 0;
}
