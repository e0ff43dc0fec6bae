#include "core/tableexport.h"

#include <algorithm>
#include <vector>

#include "core/csvtable.h"
#include "platform/cp1251.h"
#include "platform/files.h"

namespace tableexport {

const char kTableFileName[] = "База фильмов.csv";

const char* const kTableHeaders[catalog::kColumnCount] = {
    "№",                   "Название фильма", "Количество дисков", "В главной роли",
    "Последнее изменение", "Примечание",      "Отдал (кому)",      "Дата"};

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool startsFormula(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@';
}

// True when the value is a formula behind zero or more apostrophes.
bool formulaBehindApostrophes(std::string_view value) {
    const std::size_t first = value.find_first_not_of('\'');
    return first != std::string_view::npos && startsFormula(value[first]);
}

} // namespace

std::string withoutFormula(std::string_view value) {
    if (!formulaBehindApostrophes(value))
        return std::string(value);
    return "'" + std::string(value);
}

std::string_view formulaGuardRemoved(std::string_view cell) {
    if (!cell.empty() && cell.front() == '\'' && formulaBehindApostrophes(cell.substr(1)))
        return cell.substr(1);
    return cell;
}

std::string tableText(const catalog::RecordStore& records, char separator) {
    std::string text(kByteOrderMark);
    text.reserve(static_cast<std::size_t>(records.recordCount()) * 2 * (catalog::kLineLength + 2));
    csvtable::appendRow(text, {std::begin(kTableHeaders), std::end(kTableHeaders)}, separator);
    std::vector<std::string> cells(catalog::kColumnCount);
    std::vector<std::string_view> row(catalog::kColumnCount);
    for (int r = 1; r <= records.recordCount(); ++r) {
        for (int c = 0; c < catalog::kColumnCount; ++c) {
            // Each value as the entry fields show it; a date given without a digit is the
            // empty field's blank positions and separators.
            std::string_view value = catalog::trimControls(records.field(r, c));
            if (c == catalog::colDatOut &&
                std::none_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                value = {};
            cells[c] = withoutFormula(codepage::fromCp1251(value));
            row[c] = cells[c];
        }
        csvtable::appendRow(text, row, separator);
    }
    return text;
}

void writeTable(const std::string& path, const catalog::RecordStore& records, char separator,
                const std::string& catalogPath) {
    // A table named by the user but standing for the catalog (base.txt chosen in the
    // dialog, or a link to it) would replace the records by their spreadsheet.
    if (!catalogPath.empty() && platform::sameFile(path, catalogPath))
        throw platform::EInOutError(5);
    const std::string text = tableText(records, separator);
    platform::TextFile table;
    table.assign(path);
    table.rewrite();
    table.write(text);
    table.close();
}

} // namespace tableexport
