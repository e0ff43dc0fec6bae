#include "core/tableexport.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/csvtable.h"
#include "core/tableformat.h"
#include "platform/cp1251.h"

namespace tableexport {

namespace {

// The UTF-8 bytes of each Windows-1251 byte, made once: the export converts every byte of
// the catalog, and a string per field would cost more than writing the file. A quote is
// written doubled, as it only stands in a quoted cell. Four bytes are copied for every
// byte, whatever its length, so that the copy is one move.
struct Utf8OfCp1251 {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<unsigned char, 256> length{};
    Utf8OfCp1251() {
        for (int b = 0; b < 256; ++b) {
            const std::string utf8 =
                b == '"' ? "\"\"" : codepage::fromCp1251(std::string(1, static_cast<char>(b)));
            std::copy(utf8.begin(), utf8.end(), bytes[b].begin());
            length[b] = static_cast<unsigned char>(utf8.size());
        }
    }
};

// The bytes of a value whose UTF-8 holds the separator, a quote or a line break: a cell
// that holds one is quoted.
using QuotedBytes = std::array<bool, 256>;

// The most one byte of a value takes in the table: three bytes of UTF-8 (and one more
// copied past them), or a quote doubled.
constexpr std::size_t kMostPerByte = 3;
// The most a cell takes besides: its quotes, the formula guard, the separator after it and
// the spare bytes of the last copy.
constexpr std::size_t kMostAroundCell = 4 + 3;

// Writes the cell of a Windows-1251 value as the table holds it at out, and returns the end
// of what it wrote: UTF-8 behind the formula guard, quoted where csvtable::appendRow()
// would quote that cell. The cell is written as if quoted and moved back over its opening
// quote where it needs none, since most need none and the bytes tell only as they come.
char* putCell(char* out, std::string_view value, const Utf8OfCp1251& table,
              const QuotedBytes& quoted) {
    const bool guard = tableformat::needsFormulaGuard(value);
    // The guard's apostrophe is no space, and stands in the cell like any other byte.
    bool quote = (guard && quoted[static_cast<unsigned char>('\'')]) ||
                 (!value.empty() && ((!guard && value.front() == ' ') || value.back() == ' '));
    char* const start = out;
    *out++ = '"';
    if (guard)
        *out++ = '\'';
    for (const char c : value) {
        const auto b = static_cast<unsigned char>(c);
        std::memcpy(out, table.bytes[b].data(), 4);
        out += table.length[b];
        quote |= quoted[b];
    }
    if (quote) {
        *out++ = '"';
        return out;
    }
    std::memmove(start, start + 1, static_cast<std::size_t>(out - start - 1));
    return out - 1;
}

} // namespace

std::string tableText(const catalog::RecordStore& records, char separator) {
    std::string text(tableformat::kByteOrderMark);
    csvtable::appendRow(
        text, {std::begin(tableformat::kTableHeaders), std::end(tableformat::kTableHeaders)},
        separator);
    static const Utf8OfCp1251 utf8;
    QuotedBytes quoted{};
    for (int b = 0; b < 256; ++b) {
        const std::string_view bytes(utf8.bytes[b].data(), utf8.length[b]);
        quoted[b] =
            b == '"' || b == '\r' || b == '\n' || bytes.find(separator) != std::string_view::npos;
    }
    text.reserve(text.size() +
                 static_cast<std::size_t>(records.recordCount()) * 2 * (catalog::kLineLength + 2));
    for (int r = 1; r <= records.recordCount(); ++r) {
        const catalog::RecordView record = records.row(r);
        std::array<std::string_view, catalog::kColumnCount> values;
        std::size_t most = 2; // CR LF
        for (int c = 0; c < catalog::kColumnCount; ++c) {
            // Each value as the entry fields show it; a date given without a digit is the
            // empty field's blank positions and separators.
            std::string_view value = catalog::trimControls(record[c]);
            if (c == catalog::colDatOut && std::none_of(value.begin(), value.end(), [](char ch) {
                    return ch >= '0' && ch <= '9';
                }))
                value = {};
            values[c] = value;
            most += value.size() * kMostPerByte + kMostAroundCell;
        }
        // The row straight into the text: room for the longest it can be, then cut to what
        // it took.
        const std::size_t at = text.size();
        text.resize(at + most);
        char* out = text.data() + at;
        for (int c = 0; c < catalog::kColumnCount; ++c) {
            if (c > 0)
                *out++ = separator;
            out = putCell(out, values[c], utf8, quoted);
        }
        *out++ = '\r';
        *out++ = '\n';
        text.resize(static_cast<std::size_t>(out - text.data()));
    }
    return text;
}

tableformat::Refusal writeTable(const std::string& path, const catalog::RecordStore& records,
                                char separator, const std::string& catalogPath) {
    // A table named by the user but standing for the catalog or its backup (base.txt or
    // base.bak chosen in the dialog, or a link to one) would replace the records, or this
    // morning's records, by their spreadsheet.
    if (const auto refusal = tableformat::refusalOf(path, catalogPath);
        refusal != tableformat::Refusal::None)
        return refusal;
    tableformat::writeTableFile(path, tableText(records, separator));
    return tableformat::Refusal::None;
}

} // namespace tableexport
