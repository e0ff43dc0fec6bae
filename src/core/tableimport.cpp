#include "core/tableimport.h"

#include <algorithm>
#include <array>
#include <optional>
#include <variant>

#include "core/csvtable.h"
#include "core/tableformat.h"
#include "platform/cp1251.h"

namespace tableimport {

using catalog::kColumnCount;
using catalog::kFieldWidths;

namespace {

// --- The encoding ----------------------------------------------------------------------

// The table's text in the catalog's code page, one cell at a time.
class CellText {
public:
    explicit CellText(bool utf8) : utf8_(utf8) {}
    // The cell's bytes in Windows-1251; ok false when it holds characters the code page lacks.
    std::string operator()(std::string_view cell, bool& ok) const {
        ok = true;
        return utf8_ ? codepage::toCp1251(cell, &ok) : std::string(cell);
    }
    // The cell as the user reads it (UTF-8).
    std::string shown(std::string_view cell) const {
        return utf8_ ? std::string(cell) : codepage::fromCp1251(cell);
    }

private:
    bool utf8_;
};

// How the table's bytes read, its byte-order mark taken off text. A table has no fixed line
// length to tell by, as the catalog has: its byte-order mark, or bytes that are valid UTF-8
// with some character of several bytes, make it UTF-8.
CellText encodingOf(std::string_view& text) {
    if (text.starts_with(tableformat::kByteOrderMark)) {
        text.remove_prefix(tableformat::kByteOrderMark.size());
        return CellText(true);
    }
    const codepage::Utf8Reading reading = codepage::readAsUtf8(text);
    return CellText(reading.valid && reading.characters < text.size());
}

// The separator of the table's fields: ";", "," or tab, or the one the export writes under
// the user's settings.
char separatorOf(std::string_view text, const Rules& rules) {
    std::string candidates = ";,\t";
    if (candidates.find(rules.listSeparator) == std::string::npos)
        candidates += rules.listSeparator;
    return csvtable::TableReader::separatorOf(text, candidates);
}

// --- The header ------------------------------------------------------------------------

// Where each column of the table goes: a field of the catalog, or nowhere.
struct Columns {
    static constexpr int kNotRead = -1;
    std::vector<int> field; // per column of the table
    std::vector<bool> list; // the column holds a list of names, of which the first counts
    bool hasName = false;
};

// The columns as the header row names them; the first of two columns naming one field
// fills it. Notes the names in result: all of them, and those of the columns left out.
Columns columnsOf(const csvtable::TableRow& header, const CellText& cellText, Result& result) {
    Columns columns;
    columns.field.assign(header.fields.size(), Columns::kNotRead);
    columns.list.assign(header.fields.size(), false);
    std::array<bool, kColumnCount> found{};
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        bool ok = true;
        const std::string name = cellText(header.fields[i], ok);
        const std::string shown(catalog::trimControls(cellText.shown(header.fields[i])));
        if (!shown.empty())
            result.columnNames.push_back(shown);
        using tableformat::HeaderMeaning;
        const HeaderMeaning meaning = ok ? tableformat::headerMeaning(name) : HeaderMeaning{};
        if (meaning.kind == HeaderMeaning::Field && !found[meaning.column]) {
            found[meaning.column] = true;
            columns.field[i] = meaning.column;
            columns.list[i] = meaning.list;
        } else if (meaning.kind != HeaderMeaning::NumberOnly && !shown.empty()) {
            // Unknown, or a second column of a field: left out.
            result.unknownColumns.push_back(shown);
        }
    }
    columns.hasName = found[catalog::colName];
    return columns;
}

// --- A row's cells ---------------------------------------------------------------------

using Cells = std::array<std::string, kColumnCount>;

bool blankRow(const csvtable::TableRow& row) {
    return std::all_of(row.fields.begin(), row.fields.end(),
                       [](const std::string& f) { return catalog::trimControls(f).empty(); });
}

// The row's value for each field, in Windows-1251, trimmed and without the formula guard;
// or the field of the first character the code page lacks.
std::variant<Cells, int> cellsOf(const csvtable::TableRow& row, const Columns& columns,
                                 const CellText& cellText) {
    Cells cells;
    for (std::size_t i = 0; i < row.fields.size() && i < columns.field.size(); ++i) {
        const int column = columns.field[i];
        if (column == Columns::kNotRead)
            continue;
        bool ok = true;
        std::string value = cellText(row.fields[i], ok);
        if (!ok)
            return column;
        std::string_view cell = tableformat::formulaGuardRemoved(catalog::trimControls(value));
        if (columns.list[i]) // a list of names: the first one
            cell = catalog::trimControls(cell.substr(0, cell.find_first_of(",;|\r\n")));
        // The value cut down to the cell in place: one string a field.
        const auto from = static_cast<std::size_t>(cell.data() - value.data());
        value.erase(from + cell.size());
        value.erase(0, from);
        cells[column] = std::move(value);
    }
    return cells;
}

// --- The record of a row ---------------------------------------------------------------

bool hasLineBreak(std::string_view text) {
    return text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos;
}

// Each line break a space, as the note's field joins its lines.
std::string joinedLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return out;
}

bool isDiskCount(std::string_view text) {
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return std::stoi(std::string(text)) >= 1;
}

// The record that a row's cells make as Add makes one, numbered number; or why the row
// cannot be one.
std::variant<catalog::Record, NotAdded> recordOf(Cells& cells, int number, int line,
                                                 const Rules& rules, const CellText& cellText) {
    if (cells[catalog::colName].empty())
        return NotAdded{line, RowFault::NoName, 0, {}};
    catalog::Record record;
    record.Num = std::to_string(number);
    record.Name = std::move(cells[catalog::colName]);
    record.Kol = cells[catalog::colKol].empty() ? "1" : std::move(cells[catalog::colKol]);
    record.Rol = std::move(cells[catalog::colRol]);
    record.Date =
        cells[catalog::colDate].empty() ? rules.today : std::move(cells[catalog::colDate]);
    // The note's field joins its lines with a space and ends each with one, the last too
    // where the field has room.
    record.Text = joinedLines(cells[catalog::colText]);
    if (!record.Text.empty() &&
        record.Text.size() < static_cast<std::size_t>(kFieldWidths[catalog::colText]))
        record.Text += ' ';
    record.Out = std::move(cells[catalog::colOut]);
    if (cells[catalog::colDatOut].empty()) {
        record.DatOut = rules.emptyDateGiven;
    } else if (auto date = rules.dateGiven(cells[catalog::colDatOut])) {
        record.DatOut = std::move(*date);
    } else {
        return NotAdded{line, RowFault::DateNotRead, catalog::colDatOut,
                        cellText.shown(cells[catalog::colDatOut])};
    }
    if (!isDiskCount(record.Kol))
        return NotAdded{line, RowFault::NotADiskCount, catalog::colKol, cellText.shown(record.Kol)};
    for (int c = catalog::colName; c < kColumnCount; ++c) {
        if (record[c].size() > static_cast<std::size_t>(kFieldWidths[c]))
            return NotAdded{line, RowFault::TooLong, c, {}};
        if (hasLineBreak(record[c]))
            return NotAdded{line, RowFault::LineBreak, c, {}};
    }
    return record;
}

} // namespace

// --- The table -------------------------------------------------------------------------

Result readTable(std::string_view text, const Rules& rules, int recordsBefore, const Choices&) {
    Result result;
    const CellText cellText = encodingOf(text);
    csvtable::TableReader reader(text, separatorOf(text, rules));
    csvtable::TableRow row;
    if (!reader.next(row)) {
        result.refusal = TableRefusal::Empty;
        return result;
    }
    const Columns columns = columnsOf(row, cellText, result);
    if (!columns.hasName) {
        result.refusal = TableRefusal::NoFilmNames;
        return result;
    }
    // The header's names are kept only to name them in a refusal.
    result.columnNames.clear();
    result.firstRow = recordsBefore + 1;

    while (reader.next(row)) {
        if (blankRow(row))
            continue;
        const int number = recordsBefore + static_cast<int>(result.records.size()) + 1;
        if (number > catalog::kMaxRecords) {
            result.stoppedAtLine = row.line;
            break;
        }
        if (row.openQuote) {
            result.notAdded.push_back({row.line, RowFault::OpenQuote, 0, {}});
            continue;
        }
        auto cells = cellsOf(row, columns, cellText);
        if (const int* foreignIn = std::get_if<int>(&cells)) {
            result.notAdded.push_back({row.line, RowFault::ForeignCharacter, *foreignIn, {}});
            continue;
        }
        auto record = recordOf(std::get<Cells>(cells), number, row.line, rules, cellText);
        if (NotAdded* why = std::get_if<NotAdded>(&record))
            result.notAdded.push_back(std::move(*why));
        else
            result.records.push_back(std::move(std::get<catalog::Record>(record)));
    }
    result.added = static_cast<int>(result.records.size());
    return result;
}

} // namespace tableimport
