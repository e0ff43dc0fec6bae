#include "core/tableimport.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/csvtable.h"
#include "core/tableexport.h"
#include "platform/cp1251.h"

namespace tableimport {

using catalog::kColumnCount;
using catalog::kFieldWidths;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kNumberOnly = -1; // a column that is read and not used
constexpr int kUnknown = -2;

// Where a known header name puts its column; a list column holds several names, of which
// the first counts.
struct KnownHeader {
    const char* name; // UTF-8, as normalised (lower case, "е" for "ё")
    int column;
    bool list = false;
};
constexpr KnownHeader kKnownHeaders[] = {
    {"№", kNumberOnly},
    {"номер", kNumberOnly},
    {"number", kNumberOnly},
    {"название фильма", catalog::colName},
    {"title", catalog::colName},
    {"name", catalog::colName},
    {"количество дисков", catalog::colKol},
    {"disks", catalog::colKol},
    {"discs", catalog::colKol},
    {"media", catalog::colKol},
    {"в главной роли", catalog::colRol},
    {"actor", catalog::colRol},
    {"actors", catalog::colRol, true},
    {"cast", catalog::colRol, true},
    {"starring", catalog::colRol, true},
    {"последнее изменение", catalog::colDate},
    {"примечание", catalog::colText},
    {"notes", catalog::colText},
    {"comments", catalog::colText},
    {"description", catalog::colText},
    {"отдал (кому)", catalog::colOut},
    {"loaned to", catalog::colOut},
    {"borrower", catalog::colOut},
    {"дата", catalog::colDatOut},
    {"date loaned", catalog::colDatOut},
};

bool isSpace(char c) {
    return catalog::isControlOrSpace(c) || static_cast<unsigned char>(c) == 0xA0;
}

// A header name in Windows-1251 as it is compared: without the spaces around it, in lower
// case, with "е" for "ё".
std::string normalised(std::string_view name) {
    std::size_t begin = 0, end = name.size();
    while (begin < end && isSpace(name[begin]))
        ++begin;
    while (end > begin && isSpace(name[end - 1]))
        --end;
    std::string out(name.substr(begin, end - begin));
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
            c = static_cast<char>(b + 32);
        else if (b == 0xA8 || b == 0xB8) // Ё, ё
            c = static_cast<char>(0xE5);
    }
    return out;
}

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

// A field as a reason names it (UTF-8).
} // namespace

Result importTable(std::string_view text, catalog::RecordStore& records, catalog::ActorList& actors,
                   const Rules& rules) {
    Result result;
    // A table has no fixed line length to tell by, as the catalog has: its byte-order mark,
    // or bytes that are valid UTF-8 with some character of several bytes, make it UTF-8.
    const auto validUtf8BeyondAscii = [](std::string_view bytes) {
        const codepage::Utf8Reading reading = codepage::readAsUtf8(bytes);
        return reading.valid && reading.characters < bytes.size();
    };
    const bool utf8 = text.starts_with(kByteOrderMark) || validUtf8BeyondAscii(text);
    if (utf8 && text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    const CellText cellText(utf8);

    std::string candidates = ";,\t";
    if (candidates.find(rules.listSeparator) == std::string::npos)
        candidates += rules.listSeparator;
    csvtable::TableReader reader(text, csvtable::TableReader::separatorOf(text, candidates));
    csvtable::TableRow row;
    if (!reader.next(row)) {
        result.refusal = TableRefusal::Empty;
        return result;
    }

    // Which field each column of the table fills; the first of two columns with one name.
    std::vector<int> columnOf(row.fields.size(), kUnknown);
    std::array<bool, kColumnCount> found{};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
        bool ok = true;
        const std::string name = normalised(cellText(row.fields[i], ok));
        const std::string shown(catalog::trimControls(cellText.shown(row.fields[i])));
        if (!shown.empty())
            names.push_back(shown);
        for (const KnownHeader& known : kKnownHeaders) {
            if (ok && name == codepage::toCp1251(known.name) &&
                (known.column == kNumberOnly || !found[known.column])) {
                columnOf[i] = known.list ? known.column + kColumnCount : known.column;
                if (known.column != kNumberOnly)
                    found[known.column] = true;
                break;
            }
        }
        if (columnOf[i] == kUnknown && !shown.empty())
            result.unknownColumns.push_back(shown);
    }
    if (!found[catalog::colName]) {
        result.refusal = TableRefusal::NoFilmNames;
        result.columnNames = std::move(names);
        return result;
    }

    result.firstRow = records.entryRow();
    while (reader.next(row)) {
        if (std::all_of(row.fields.begin(), row.fields.end(),
                        [](const std::string& f) { return catalog::trimControls(f).empty(); }))
            continue;
        if (records.recordCount() >= catalog::kMaxRecords) {
            result.stoppedAtLine = row.line;
            break;
        }
        const auto refuse = [&](RowFault why, int column = 0, std::string value = {}) {
            result.notAdded.push_back({row.line, why, column, std::move(value)});
        };
        if (row.openQuote) {
            refuse(RowFault::OpenQuote);
            continue;
        }
        std::array<std::string, kColumnCount> cells;
        int foreignIn = -1; // the field of a character the code page lacks
        for (std::size_t i = 0; i < row.fields.size() && i < columnOf.size(); ++i) {
            if (columnOf[i] < 0)
                continue;
            const int column = columnOf[i] % kColumnCount;
            bool ok = true;
            std::string value = cellText(row.fields[i], ok);
            if (!ok) {
                foreignIn = column;
                break;
            }
            std::string_view cell = tableexport::formulaGuardRemoved(catalog::trimControls(value));
            if (columnOf[i] >= kColumnCount) // a list of names: the first one
                cell = catalog::trimControls(cell.substr(0, cell.find_first_of(",;|\r\n")));
            // The value cut down to the cell in place: one string a field.
            const auto from = static_cast<std::size_t>(cell.data() - value.data());
            value.erase(from + cell.size());
            value.erase(0, from);
            cells[column] = std::move(value);
        }
        if (foreignIn >= 0) {
            refuse(RowFault::ForeignCharacter, foreignIn);
            continue;
        }

        if (cells[catalog::colName].empty()) {
            refuse(RowFault::NoName);
            continue;
        }
        catalog::Record record;
        record.Num = std::to_string(records.recordCount() + 1);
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
            refuse(RowFault::DateNotRead, catalog::colDatOut,
                   cellText.shown(cells[catalog::colDatOut]));
            continue;
        }

        if (!isDiskCount(record.Kol)) {
            refuse(RowFault::NotADiskCount, catalog::colKol, cellText.shown(record.Kol));
            continue;
        }
        const auto unfit = [&]() -> std::optional<NotAdded> {
            for (int c = catalog::colName; c < kColumnCount; ++c) {
                if (record[c].size() > static_cast<std::size_t>(kFieldWidths[c]))
                    return NotAdded{row.line, RowFault::TooLong, c, {}};
                if (hasLineBreak(record[c]))
                    return NotAdded{row.line, RowFault::LineBreak, c, {}};
            }
            return std::nullopt;
        }();
        if (unfit) {
            result.notAdded.push_back(*unfit);
            continue;
        }
        actors.offer(record.Rol);
        records.append(std::move(record));
        ++result.added;
    }
    return result;
}

} // namespace tableimport
