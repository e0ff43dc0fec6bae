#include "core/tableimport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "core/csvtable.h"
#include "core/tableformat.h"
#include "platform/cp1251.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/os.h"

namespace tableimport {

using catalog::kColumnCount;
using catalog::kFieldWidths;

namespace {

constexpr char kEllipsis = '\x85'; // "…" in Windows-1251
// The disk count where the table gives none, or one the field does not hold.
const std::string kOneDisk = "1";

// --- The encoding ----------------------------------------------------------------------

bool isUtf8(Encoding encoding) {
    return encoding != Encoding::Windows1251;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isCyrillicByte(char c) {
    const char32_t ch = codepage::charOfCp1251(static_cast<unsigned char>(c));
    return ch >= 0x400 && ch <= 0x4FF;
}

// How one line beyond ASCII reads: as UTF-8, or as Windows-1251 (not valid UTF-8, or valid
// only by chance). Windows-1251 text is valid UTF-8 only where no small letter stands
// (they are lead bytes of three or more) and each capital is followed by a mark or a rare
// letter of the upper half ("ЕЁ", "В«"); read so, such a line holds no Cyrillic, and read
// as Windows-1251 a real UTF-8 line beyond Cyrillic shows letters run into Latin ones
// ("KieЕ›lowski").
bool lineReadsAsUtf8(std::string_view line) {
    if (!codepage::readAsUtf8(line).valid)
        return false;
    // Valid: a Cyrillic letter (lead byte 0xD0 or 0xD1) or a character of three bytes or
    // more (a lead byte from 0xE0, a small letter in Windows-1251) settles it.
    if (std::any_of(line.begin(), line.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b == 0xD0 || b == 0xD1 || b >= 0xE0;
        }))
        return true;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if ((isCyrillicByte(line[i]) && isAsciiLetter(line[i + 1])) ||
            (isAsciiLetter(line[i]) && isCyrillicByte(line[i + 1])))
            return true;
    return false;
}

struct Detected {
    Encoding encoding = Encoding::Utf8;
    int disagreeingLine = 0;
};

// The encoding of the whole table: each line beyond ASCII votes, and the most win; the
// first line of the others is where the rows disagree.
Detected detectEncoding(std::string_view bytes) {
    if (codepage::isUtf16Text(bytes))
        return {Encoding::Utf16, 0};
    if (bytes.starts_with(tableformat::kByteOrderMark))
        return {Encoding::Utf8, 0};
    int utf8 = 0, cp1251 = 0, firstUtf8 = 0, firstCp1251 = 0;
    int line = 1;
    for (std::size_t from = 0; from < bytes.size();) {
        std::size_t end = from;
        bool beyondAscii = false;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') {
            beyondAscii |= static_cast<unsigned char>(bytes[end]) >= 0x80;
            ++end;
        }
        if (beyondAscii) {
            if (lineReadsAsUtf8(bytes.substr(from, end - from))) {
                firstUtf8 = firstUtf8 ? firstUtf8 : line;
                ++utf8;
            } else {
                firstCp1251 = firstCp1251 ? firstCp1251 : line;
                ++cp1251;
            }
        }
        if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n')
            ++end;
        from = end + 1;
        ++line;
    }
    // A table of ASCII alone reads the same either way.
    if (utf8 >= cp1251)
        return {Encoding::Utf8, firstCp1251};
    return {Encoding::Windows1251, firstUtf8};
}

// Excel's first line "sep=;" names the separator; its character, or none.
std::optional<char> excelSeparator(std::string_view text) {
    if (!text.starts_with("sep=") || text.size() < 5)
        return std::nullopt;
    if (text.size() == 5 || text[5] == '\r' || text[5] == '\n')
        return text[4];
    return std::nullopt;
}

// The table's text as the reading goes through it: UTF-8 or Windows-1251 bytes without a
// byte-order mark or Excel's "sep=" line. Neither copied nor moved: text may point into
// utf16.
struct Text {
    std::string utf16; // the text of a UTF-16 table, in UTF-8
    std::string_view text;
    bool utf8 = true;
    int lineOffset = 0;                 // the lines before text
    std::optional<char> excelSeparator; // the separator its "sep=" line names

    Text(std::string_view bytes, Encoding encoding) : utf8(isUtf8(encoding)) {
        if (encoding == Encoding::Utf16) {
            utf16 = codepage::utf16ToUtf8(bytes);
            text = utf16;
        } else {
            text = bytes;
        }
        // A byte-order mark is never a table's text, whatever the user picked.
        if (text.starts_with(tableformat::kByteOrderMark))
            text.remove_prefix(tableformat::kByteOrderMark.size());
        excelSeparator = tableimport::excelSeparator(text);
        if (excelSeparator)
            skipLine();
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

private:
    void skipLine() {
        std::size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos)
            end = text.size();
        else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            end += 2;
        else
            ++end;
        text.remove_prefix(std::min(end, text.size()));
        ++lineOffset;
    }
};

// --- A cell's text ---------------------------------------------------------------------

// What converting a cell met.
struct Met {
    bool foreign = false; // characters the code page lacks, or bytes that are no UTF-8
    bool control = false; // control characters or bytes with no character
};

bool isControlByte(unsigned char b) {
    return (b < 0x20 && b != '\r' && b != '\n') || b == 0x7F;
}

// True when Windows-1251 bytes hold a control character (line breaks aside) or the byte
// without a character. Eight bytes at a time while none of them is below a space, DEL or
// 0x98: every cell of a table is looked over.
bool holdsControl(std::string_view cp1251) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const auto zeroIn = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
    std::size_t i = 0;
    for (std::uint64_t eight = 0; i + 8 <= cp1251.size(); i += 8) {
        std::memcpy(&eight, cp1251.data() + i, 8);
        const bool belowSpace = ((eight - kOnes * 0x20) & ~eight & kHighs) != 0;
        if (belowSpace || zeroIn(eight ^ (kOnes * 0x7F)) || zeroIn(eight ^ (kOnes * 0x98)))
            break;
    }
    return std::any_of(cp1251.begin() + static_cast<std::ptrdiff_t>(i), cp1251.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return isControlByte(b) || b == 0x98;
    });
}

// The cell's bytes in Windows-1251, line breaks kept. With fitting, a character the code
// page lacks becomes its nearest, a tab a space, and other control characters and bytes
// with no character are taken out; without, they are only noted (the row will not come
// in), the foreign ones as "?".
std::string cellBytes(std::string_view cell, bool utf8, bool fit, Met& met) {
    // Most cells hold nothing to fit: converted at the converter's pace, and looked over.
    if (!utf8 && !holdsControl(cell))
        return std::string(cell);
    if (utf8) {
        bool ok = true;
        std::string converted = codepage::toCp1251(cell, &ok);
        if (ok && !holdsControl(converted))
            return converted;
    }
    std::string out;
    out.reserve(cell.size());
    const auto control = [&](unsigned char b) {
        met.control = true;
        if (fit && b == '\t')
            out += ' ';
    };
    if (!utf8) {
        for (const char c : cell) {
            const auto b = static_cast<unsigned char>(c);
            if (isControlByte(b) || b == 0x98) // 0x98: the code page has no character there
                control(b);
            else
                out += c;
        }
        return out;
    }
    for (std::size_t i = 0; i < cell.size();) {
        const auto lead = static_cast<unsigned char>(cell[i]);
        if (lead < 0x80) {
            ++i;
            if (isControlByte(lead))
                control(lead);
            else
                out += static_cast<char>(lead);
            continue;
        }
        const std::int32_t ch = codepage::nextUtf8(cell, i);
        if (ch == 0x85 || ch == 0x2028 || ch == 0x2029) { // next line, line and paragraph ends
            out += '\n';
            continue;
        }
        if (ch >= 0x80 && ch < 0xA0) {
            control(static_cast<unsigned char>(ch));
            continue;
        }
        const int byte = ch < 0 ? -1 : codepage::cp1251ByteOf(static_cast<char32_t>(ch));
        if (byte >= 0) {
            out += static_cast<char>(byte);
            continue;
        }
        met.foreign = true;
        out += fit && ch >= 0 ? codepage::nearestInCp1251(static_cast<char32_t>(ch)) : "?";
    }
    return out;
}

// A cell as the user reads it (UTF-8).
std::string shownCell(std::string_view cell, bool utf8) {
    return utf8 ? std::string(cell) : codepage::fromCp1251(cell);
}

// --- The header ------------------------------------------------------------------------

bool isNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

tableformat::HeaderMeaning meaningOf(std::string_view headerCell, bool utf8) {
    bool ok = true;
    const std::string name = utf8 ? codepage::toCp1251(headerCell, &ok) : std::string(headerCell);
    return ok ? tableformat::headerMeaning(name) : tableformat::HeaderMeaning{};
}

// A first row is a header when it names a known column, or holds text in every cell and
// no number.
bool looksLikeHeader(const csvtable::TableRow& row, bool utf8) {
    bool allText = !row.fields.empty();
    for (const std::string& cell : row.fields) {
        const std::string_view trimmed = catalog::trimControls(cell);
        if (meaningOf(trimmed, utf8).kind != tableformat::HeaderMeaning::Unknown)
            return true;
        allText &= !trimmed.empty() && !isNumber(trimmed);
    }
    return allText;
}

// The field each header cell guesses: of two guessing one field, the lower rank, then the
// first.
std::vector<int> guessedFields(const std::vector<std::string>& header, bool utf8) {
    std::vector<int> fields(header.size(), kNotRead);
    std::array<int, kColumnCount> holder;
    holder.fill(-1);
    std::vector<int> ranks(header.size(), 0);
    for (std::size_t i = 0; i < header.size(); ++i) {
        const tableformat::HeaderMeaning m = meaningOf(catalog::trimControls(header[i]), utf8);
        if (m.kind != tableformat::HeaderMeaning::Field)
            continue;
        const int held = holder[m.column];
        if (held >= 0 && ranks[held] <= m.rank)
            continue;
        if (held >= 0)
            fields[held] = kNotRead;
        holder[m.column] = static_cast<int>(i);
        ranks[i] = m.rank;
        fields[i] = m.column;
    }
    return fields;
}

// The fields as the reading uses them: a field for one column only (the first), none for
// colNum.
std::vector<int> usableFields(std::vector<int> fields) {
    std::array<bool, kColumnCount> taken{};
    for (int& f : fields) {
        if (f <= catalog::colNum || f >= kColumnCount || taken[f])
            f = kNotRead;
        else
            taken[f] = true;
    }
    return fields;
}

// --- The record of a row ---------------------------------------------------------------

using Cells = std::array<std::string, kColumnCount>;

bool blankRow(const csvtable::TableRow& row) {
    return std::all_of(row.fields.begin(), row.fields.end(),
                       [](const std::string& f) { return catalog::trimControls(f).empty(); });
}

bool hasLineBreak(std::string_view text) {
    return text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos;
}

// Each line break a space, as the note's field joins its lines and a pasted text's are.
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

// A count the disk count's spin edit holds as it stands once left: its own characters,
// as many as the field's width, and no whole number out of its range (which the field
// brings back into it).
bool isHeldCount(std::string_view text, char decimalSeparator) {
    if (text.empty() || text.size() > static_cast<std::size_t>(kFieldWidths[catalog::colKol]))
        return false;
    if (!std::all_of(text.begin(), text.end(), [&](char c) {
            return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == decimalSeparator;
        }))
        return false;
    const std::string_view digits = text.substr(text[0] == '+' || text[0] == '-' ? 1 : 0);
    if (!isNumber(digits))
        return true; // "-", "+", "1,5": the field keeps them
    return text[0] != '-' && std::stoi(std::string(digits)) >= 1;
}

// The value cut to width, ending in "…", without the spaces before it.
std::string shortened(std::string_view value, int width) {
    std::string_view kept = value.substr(0, static_cast<std::size_t>(width - 1));
    while (!kept.empty() && kept.back() == ' ')
        kept.remove_suffix(1);
    return std::string(kept) + kEllipsis;
}

// Reads the rows of a settled table into records.
class RowReader {
public:
    RowReader(const Rules& rules, const Text& text, const std::vector<int>& fields,
              const std::vector<bool>& lists, bool fit, Result& result)
        : rules_(rules), utf8_(text.utf8), fields_(fields), lists_(lists), fit_(fit),
          result_(result) {}

    // The row's record into record, or why there is none; fits noted in result.
    std::optional<NotAdded> read(const csvtable::TableRow& row, int line, int number,
                                 catalog::Record& record) {
        line_ = line;
        fitsBefore_ = result_.fitted.size();
        if (row.openQuote)
            return NotAdded{line, RowFault::OpenQuote, 0, {}};
        Cells cells;
        for (std::size_t i = 0; i < row.fields.size() && i < fields_.size(); ++i) {
            const int column = fields_[i];
            if (column == kNotRead)
                continue;
            Met met;
            std::string value = cellBytes(catalog::trimControls(row.fields[i]), utf8_, fit_, met);
            if (met.foreign && !fit_)
                return refuse(NotAdded{line, RowFault::ForeignCharacter, column, {}});
            if (met.control && !fit_)
                return refuse(NotAdded{line, RowFault::ControlCharacter, column, {}});
            if (met.foreign)
                fitted(FitKind::Replaced, column);
            if (met.control)
                fitted(FitKind::ControlCharacters, column);
            std::string_view cell = tableformat::formulaGuardRemoved(catalog::trimControls(value));
            if (lists_[i]) // a list of names: the first one
                cell = firstOfList(cell);
            // The value cut down to the cell in place: one string a field.
            const auto from = static_cast<std::size_t>(cell.data() - value.data());
            value.erase(from + cell.size());
            value.erase(0, from);
            cells[column] = std::move(value);
        }
        return recordOf(cells, number, record);
    }

private:
    static std::string_view firstOfList(std::string_view cell) {
        std::size_t end = cell.find_first_of(",;|\r\n");
        end = std::min(end, cell.find("::"));
        return catalog::trimControls(cell.substr(0, end));
    }

    void fitted(FitKind what, int column) { result_.fitted.push_back({line_, what, column}); }

    // A row left out makes no change: the fits noted for it go.
    NotAdded refuse(NotAdded why) {
        result_.fitted.resize(fitsBefore_);
        return why;
    }

    std::optional<NotAdded> recordOf(Cells& cells, int number, catalog::Record& record) {
        if (cells[catalog::colName].empty())
            return refuse(NotAdded{line_, RowFault::NoName, 0, {}});
        record.Num = std::to_string(number);
        record.Name = std::move(cells[catalog::colName]);
        record.Rol = std::move(cells[catalog::colRol]);
        record.Out = std::move(cells[catalog::colOut]);
        if (cells[catalog::colDate].empty()) {
            record.Date = rules_.today;
        } else if (!rules_.dateOfChange) {
            record.Date = std::move(cells[catalog::colDate]);
        } else if (auto date = rules_.dateOfChange(cells[catalog::colDate])) {
            record.Date = std::move(*date);
        } else if (fit_) {
            record.Date = rules_.today;
            fitted(FitKind::DateMadeToday, catalog::colDate);
        } else {
            return refuse(NotAdded{line_, RowFault::DateNotRead, catalog::colDate,
                                   shownCell(cells[catalog::colDate], false)});
        }
        if (cells[catalog::colDatOut].empty()) {
            record.DatOut = rules_.emptyDateGiven;
        } else if (auto date = rules_.dateGiven(cells[catalog::colDatOut])) {
            record.DatOut = std::move(*date);
        } else if (fit_) {
            record.DatOut = rules_.emptyDateGiven;
            fitted(FitKind::DateEmptied, catalog::colDatOut);
        } else {
            return refuse(NotAdded{line_, RowFault::DateNotRead, catalog::colDatOut,
                                   shownCell(cells[catalog::colDatOut], false)});
        }
        std::string& kol = cells[catalog::colKol];
        if (kol.empty()) {
            record.Kol = kOneDisk;
        } else if (isHeldCount(kol, rules_.decimalSeparator)) {
            record.Kol = std::move(kol);
        } else if (fit_) {
            record.Kol = kOneDisk;
            fitted(FitKind::CountMadeOne, catalog::colKol);
        } else {
            return refuse(
                NotAdded{line_, RowFault::NotADiskCount, catalog::colKol, shownCell(kol, false)});
        }
        // The note's field joins its lines with a space and ends each with one, the last too
        // where the field has room.
        record.Text = joinedLines(cells[catalog::colText]);
        bool noteShortened = false; // ends in "…", and so in no space
        for (int c = catalog::colName; c < kColumnCount; ++c) {
            std::string& value = record[c];
            if (!fit_) {
                if (value.size() > static_cast<std::size_t>(kFieldWidths[c]))
                    return refuse(NotAdded{line_, RowFault::TooLong, c, {}});
                if (hasLineBreak(value))
                    return refuse(NotAdded{line_, RowFault::LineBreak, c, {}});
                continue;
            }
            if (hasLineBreak(value)) {
                value = joinedLines(value);
                fitted(FitKind::LineBreaks, c);
            }
            if (value.size() > static_cast<std::size_t>(kFieldWidths[c])) {
                value = shortened(value, kFieldWidths[c]);
                fitted(FitKind::Shortened, c);
                noteShortened |= c == catalog::colText;
            }
        }
        if (!record.Text.empty() && !noteShortened &&
            record.Text.size() < static_cast<std::size_t>(kFieldWidths[catalog::colText]))
            record.Text += ' ';
        return std::nullopt;
    }

    const Rules& rules_;
    bool utf8_;
    const std::vector<int>& fields_;
    const std::vector<bool>& lists_;
    bool fit_;
    Result& result_;
    int line_ = 0;
    std::size_t fitsBefore_ = 0;
};

// The table's text and its first row, read as the layout says.
struct Opened {
    Text text;
    csvtable::TableReader reader;
    Opened(std::string_view bytes, const Layout& layout)
        : text(bytes, layout.encoding), reader(text.text, layout.separator) {}
};

char detectedSeparator(std::string_view text, const Rules& rules) {
    std::string candidates(std::begin(kSeparators), std::end(kSeparators));
    if (candidates.find(rules.listSeparator) == std::string::npos)
        candidates += rules.listSeparator;
    return csvtable::TableReader::separatorOf(text, candidates);
}

// Which columns hold a list of names, by their header names.
std::vector<bool> listColumns(const std::vector<std::string>& header, bool utf8,
                              std::size_t columns) {
    std::vector<bool> lists(columns, false);
    for (std::size_t i = 0; i < header.size() && i < columns; ++i)
        lists[i] = meaningOf(catalog::trimControls(header[i]), utf8).list;
    return lists;
}

} // namespace

// --- The choices settled ---------------------------------------------------------------

Choices Layout::asChoices(bool fit) const {
    Choices c;
    c.encoding = encoding;
    c.separator = separator;
    c.headerRow = headerRow;
    c.fields = fields;
    c.fit = fit;
    return c;
}

Guess guessField(std::string_view headerName) {
    const tableformat::HeaderMeaning m = meaningOf(catalog::trimControls(headerName), true);
    if (m.kind != tableformat::HeaderMeaning::Field)
        return {};
    return {m.column, m.rank};
}

Layout settle(std::string_view bytes, const Rules& rules, const Choices& choices) {
    Layout layout;
    if (choices.encoding == Encoding::Detect) {
        const Detected detected = detectEncoding(bytes);
        layout.encoding = detected.encoding;
        layout.disagreeingLine = detected.disagreeingLine;
    } else {
        layout.encoding = choices.encoding;
    }
    const Text text(bytes, layout.encoding);
    if (choices.separator != kDetectSeparator)
        layout.separator = choices.separator;
    else
        layout.separator = text.excelSeparator.value_or(detectedSeparator(text.text, rules));

    csvtable::TableReader reader(text.text, layout.separator);
    csvtable::TableRow first;
    const bool any = reader.next(first);
    layout.headerRow =
        choices.headerRow ? *choices.headerRow : any && looksLikeHeader(first, text.utf8);
    // As many columns as the widest of the first rows.
    std::size_t columns = first.fields.size();
    csvtable::TableRow row;
    for (int n = 0; n < 20 && reader.next(row); ++n)
        columns = std::max(columns, row.fields.size());
    if (layout.headerRow) {
        for (const std::string& cell : first.fields)
            layout.columnNames.emplace_back(catalog::trimControls(shownCell(cell, text.utf8)));
    }
    layout.columnNames.resize(columns);
    if (choices.fields) {
        layout.fields = *choices.fields;
    } else if (layout.headerRow) {
        layout.fields = guessedFields(first.fields, text.utf8);
    }
    layout.fields.resize(columns, kNotRead);
    return layout;
}

std::vector<PreviewRow> preview(std::string_view bytes, const Layout& layout, int rows) {
    Opened table(bytes, layout);
    std::vector<PreviewRow> out;
    csvtable::TableRow row;
    if (layout.headerRow && !table.reader.next(row))
        return out;
    while (static_cast<int>(out.size()) < rows && table.reader.next(row)) {
        PreviewRow shown{row.line + table.text.lineOffset, {}};
        for (const std::string& cell : row.fields)
            shown.cells.push_back(shownCell(cell, table.text.utf8));
        out.push_back(std::move(shown));
    }
    return out;
}

// --- The table -------------------------------------------------------------------------

Result readTable(std::string_view bytes, const Rules& rules, int recordsBefore,
                 const Choices& choices) {
    Result result;
    const Layout layout = settle(bytes, rules, choices);
    Opened table(bytes, layout);
    const bool utf8 = table.text.utf8;
    csvtable::TableRow row;
    std::vector<std::string> header;
    if (layout.headerRow) {
        if (!table.reader.next(row)) {
            result.refusal = TableRefusal::Empty;
            return result;
        }
        header = row.fields;
    } else if (table.text.text.empty()) {
        result.refusal = TableRefusal::Empty;
        return result;
    }
    const std::vector<int> fields = usableFields(layout.fields);
    const std::vector<bool> lists = listColumns(header, utf8, fields.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string shown(catalog::trimControls(shownCell(header[i], utf8)));
        if (shown.empty())
            continue;
        result.columnNames.push_back(shown);
        const bool read = i < fields.size() && fields[i] != kNotRead;
        if (!read && meaningOf(catalog::trimControls(header[i]), utf8).kind !=
                         tableformat::HeaderMeaning::NumberOnly)
            result.unknownColumns.push_back(shown);
    }
    if (std::find(fields.begin(), fields.end(), catalog::colName) == fields.end()) {
        result.refusal = TableRefusal::NoFilmNames;
        result.unknownColumns.clear();
        return result;
    }
    // The header's names are kept only to name them in a refusal.
    result.columnNames.clear();
    result.firstRow = recordsBefore + 1;

    RowReader reader(rules, table.text, fields, lists, choices.fit, result);
    while (table.reader.next(row)) {
        if (blankRow(row))
            continue;
        ++result.rows;
        const int line = row.line + table.text.lineOffset;
        const int number = recordsBefore + static_cast<int>(result.records.size()) + 1;
        if (number > catalog::kMaxRecords) {
            if (result.stoppedAtLine == 0)
                result.stoppedAtLine = line;
            ++result.rowsPastFull;
            continue;
        }
        catalog::Record& record = result.records.emplace_back();
        if (auto why = reader.read(row, line, number, record)) {
            result.notAdded.push_back(std::move(*why));
            result.records.pop_back();
        }
    }
    result.added = static_cast<int>(result.records.size());
    return result;
}

Counts countsOf(const Result& result) {
    Counts counts;
    counts.rows = result.rows;
    counts.added = result.added;
    int lastLine = 0;
    std::array<int, kFitKindCount> lastOfKind{};
    for (const Fitted& f : result.fitted) {
        if (f.line != lastLine)
            ++counts.fitted;
        lastLine = f.line;
        const auto kind = static_cast<std::size_t>(f.what);
        if (lastOfKind[kind] != f.line)
            ++counts.rowsFitted[kind];
        lastOfKind[kind] = f.line;
    }
    for (const NotAdded& n : result.notAdded)
        ++counts.rowsNotAdded[static_cast<std::size_t>(n.why)];
    counts.pastFull = result.rowsPastFull;
    counts.notAdded = static_cast<int>(result.notAdded.size()) + result.rowsPastFull;
    return counts;
}

// --- The report table ------------------------------------------------------------------

std::string reportText(std::string_view bytes, const Layout& layout, const Result& result,
                       char separator,
                       const std::function<std::string(const RowReport&)>& whatDone) {
    if (result.notAdded.empty() && result.fitted.empty() && result.rowsPastFull == 0)
        return {};
    std::unordered_map<int, const NotAdded*> leftOut;
    for (const NotAdded& n : result.notAdded)
        leftOut.emplace(n.line, &n);
    std::unordered_map<int, std::vector<Fitted>> changed;
    for (const Fitted& f : result.fitted)
        changed[f.line].push_back(f);

    Opened table(bytes, layout);
    const bool utf8 = table.text.utf8;
    std::string out(tableformat::kByteOrderMark);
    std::vector<std::string> cells;
    const auto putRow = [&](const std::vector<std::string>& row) {
        std::vector<std::string_view> views(row.begin(), row.end());
        csvtable::appendRow(out, views, separator);
    };
    csvtable::TableRow row;
    cells = {tableformat::kReportHeaders[0], tableformat::kReportHeaders[1]};
    if (layout.headerRow && table.reader.next(row))
        for (const std::string& cell : row.fields)
            cells.push_back(tableformat::formulaGuarded(shownCell(cell, utf8)));
    putRow(cells);
    while (table.reader.next(row)) {
        RowReport report;
        report.line = row.line + table.text.lineOffset;
        if (const auto it = leftOut.find(report.line); it != leftOut.end())
            report.notAdded = it->second;
        else if (const auto fit = changed.find(report.line); fit != changed.end())
            report.fitted = fit->second;
        else if (result.stoppedAtLine > 0 && report.line >= result.stoppedAtLine && !blankRow(row))
            report.pastFull = true;
        else
            continue;
        cells = {std::to_string(report.line), tableformat::formulaGuarded(whatDone(report))};
        for (const std::string& cell : row.fields)
            cells.push_back(tableformat::formulaGuarded(shownCell(cell, utf8)));
        putRow(cells);
    }
    return out;
}

std::string reportFileName(std::string_view tableName) {
    const std::size_t dot = tableName.rfind('.');
    const std::string_view stem =
        dot == std::string_view::npos || dot == 0 ? tableName : tableName.substr(0, dot);
    return std::string(stem) + tableformat::kReportNameEnd;
}

std::string writeReport(const std::string& tablePath, const std::string& fallbackFolder,
                        std::string_view text, const std::string& catalogPath) {
    const std::string name = reportFileName(platform::os::nameOf(tablePath));
    // Where the table's folder cannot take it (a CD, a folder of another user's): the
    // program's own folder, which holds the catalog and so can be written.
    int code = 5;
    for (const std::string& path : {platform::joinPath(platform::os::folderOf(tablePath), name),
                                    platform::joinPath(fallbackFolder, name)}) {
        if (tableformat::refusalOf(path, catalogPath) != tableformat::Refusal::None)
            continue;
        try {
            tableformat::writeTableFile(path, text);
            return path;
        } catch (const platform::EInOutError& e) {
            code = e.ErrorCode;
        }
    }
    throw platform::EInOutError(code);
}

} // namespace tableimport
