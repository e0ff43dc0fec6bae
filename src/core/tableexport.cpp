#include "core/tableexport.h"

#include <algorithm>
#include <array>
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

std::string_view formulaGuardRemoved(std::string_view cell) {
    if (!cell.empty() && cell.front() == '\'' && formulaBehindApostrophes(cell.substr(1)))
        return cell.substr(1);
    return cell;
}

namespace {

// The UTF-8 bytes of each Windows-1251 byte, made once: the export converts every byte of
// the catalog, and a string per field would cost more than writing the file.
struct Utf8OfCp1251 {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<unsigned char, 256> length{};
    Utf8OfCp1251() {
        for (int b = 0; b < 256; ++b) {
            const std::string utf8 = codepage::fromCp1251(std::string(1, static_cast<char>(b)));
            std::copy(utf8.begin(), utf8.end(), bytes[b].begin());
            length[b] = static_cast<unsigned char>(utf8.size());
        }
    }
};

// Appends the value as the table shows it (UTF-8, behind the formula guard) to out.
void appendCell(std::string& out, std::string_view value) {
    static const Utf8OfCp1251 table;
    if (formulaBehindApostrophes(value))
        out += '\'';
    for (char c : value) {
        const auto b = static_cast<unsigned char>(c);
        out.append(table.bytes[b].data(), table.length[b]);
    }
}

} // namespace

std::string tableText(const catalog::RecordStore& records, char separator) {
    std::string text(kByteOrderMark);
    text.reserve(static_cast<std::size_t>(records.recordCount()) * 2 * (catalog::kLineLength + 2));
    csvtable::appendRow(text, {std::begin(kTableHeaders), std::end(kTableHeaders)}, separator);
    // One buffer for the cells of every row, so that a row costs no allocation.
    std::string cells;
    std::array<std::size_t, catalog::kColumnCount + 1> at{};
    std::vector<std::string_view> row(catalog::kColumnCount);
    for (int r = 1; r <= records.recordCount(); ++r) {
        cells.clear();
        for (int c = 0; c < catalog::kColumnCount; ++c) {
            // Each value as the entry fields show it; a date given without a digit is the
            // empty field's blank positions and separators.
            std::string_view value = catalog::trimControls(records.field(r, c));
            if (c == catalog::colDatOut &&
                std::none_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                value = {};
            at[c] = cells.size();
            appendCell(cells, value);
        }
        at[catalog::kColumnCount] = cells.size();
        for (int c = 0; c < catalog::kColumnCount; ++c)
            row[c] = std::string_view(cells).substr(at[c], at[c + 1] - at[c]);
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
