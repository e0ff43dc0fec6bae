/*
 * Turns a catalog line of fixed-width, right-aligned fields into a record and back. lineField()
 * cuts one field out of a line, and the reading functions and line tests are built on it;
 * appendCatalogLine() lays the fields out again and refuses what unwritableFields() would report.
 * Loops over the columns reach the named members through fieldOf(). Views and trimmed texts borrow
 * the bytes they were made from, while a Record owns its own.
 */
#include "core/record.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <utility>

namespace catalog {

Record::Record(std::string num, std::string name, std::string kol, std::string rol,
               std::string date, std::string text, std::string out, std::string datOut)
    : Num(std::move(num)), Name(std::move(name)), Kol(std::move(kol)), Rol(std::move(rol)),
      Date(std::move(date)), Text(std::move(text)), Out(std::move(out)), DatOut(std::move(datOut)) {
}

Record::Record(const RecordView& view) {
    for (int c = 0; c < kColumnCount; ++c)
        (*this)[c].assign(view[c]);
}

// The view points into the record's strings, so it holds only while the record lives and is not
// changed.
RecordView::RecordView(const Record& record) {
    for (int c = 0; c < kColumnCount; ++c)
        (*this)[c] = record[c];
}

bool operator==(const RecordView& view, const Record& record) {
    return view == RecordView(record);
}

bool operator==(const Record& record, const RecordView& view) {
    return view == RecordView(record);
}

namespace {

// The field of a record or a view by its column.
template <class R> auto& fieldOf(R& record, int column) {
    // R may be const, in which case auto& yields a const reference; one switch thus serves the
    // four index operators. A column outside the eight trips the assertion where assertions are
    // on.
    switch (column) {
    case colNum: return record.Num;
    case colName: return record.Name;
    case colKol: return record.Kol;
    case colRol: return record.Rol;
    case colDate: return record.Date;
    case colText: return record.Text;
    case colOut: return record.Out;
    default: assert(column == colDatOut); return record.DatOut;
    }
}

} // namespace

std::string_view& RecordView::operator[](int column) {
    return fieldOf(*this, column);
}

std::string_view RecordView::operator[](int column) const {
    return fieldOf(*this, column);
}

std::string& Record::operator[](int column) {
    return fieldOf(*this, column);
}

const std::string& Record::operator[](int column) const {
    return fieldOf(*this, column);
}

// The result is a part of text, not a copy. A text of nothing but controls and spaces comes out
// empty: the first loop reaches the end and the second has nothing left to take.
std::string_view trimControls(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isControlOrSpace(text[begin]))
        ++begin;
    while (end > begin && isControlOrSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

LineField lineField(std::string_view line, int column) {
    // Runs for the fields of every line loaded, so it works on the bytes directly.
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020u;
    const auto start = static_cast<std::size_t>(kFieldStarts[column]);
    const auto width = static_cast<std::size_t>(kFieldWidths[column]);
    // A line that stops before this field has no bytes for it, and begin would lie past end below.
    if (start >= line.size())
        return {};
    const char* const text = line.data();
    std::size_t begin = start;
    // A short line cuts the field: with start 10 and width 8, a line of 14 bytes gives end 14, not
    // 18.
    std::size_t end = std::min(line.size(), start + width);
    // Fields are right-aligned: most of a field's leading part is spaces.
    for (std::uint64_t eight = 0; end - begin >= 8; begin += 8) {
        // memcpy reads from any alignment, and byte order does not matter since the eight bytes
        // compared are equal. The loop below takes the remaining blanks singly.
        std::memcpy(&eight, text + begin, 8);
        if (eight != kEightSpaces)
            break;
    }
    bool onlySpaces = true;
    while (begin < end && isControlOrSpace(text[begin]))
        onlySpaces &= text[begin++] == ' ';
    while (end > begin && isControlOrSpace(text[end - 1]))
        --end;
    // Written form means padding of spaces alone and text that reaches the field's last byte. In a
    // width of 5, "  abc" passes; "abc  " fails as its end falls short, and a tab before the text
    // fails through onlySpaces.
    return {line.substr(begin, end - begin), onlySpaces && (begin == end || end == start + width)};
}

bool blankLine(std::string_view line) {
    for (int c = 0; c < kColumnCount; ++c) {
        if (!lineField(line, c).text.empty())
            return false;
    }
    return true;
}

// The length comes first because a blank field passes even when the line cuts it short. The number
// column is left out of the test, so its form does not matter.
bool lineInWrittenForm(std::string_view line) {
    if (line.size() < static_cast<std::size_t>(kLineLength))
        return false;
    for (int c = colNum + 1; c < kColumnCount; ++c) {
        if (!lineField(line, c).inWrittenForm)
            return false;
    }
    return true;
}

Record readCatalogLine(std::string_view line) {
    Record record;
    for (int c = 0; c < kColumnCount; ++c)
        record[c].assign(lineField(line, c).text);
    return record;
}

// A field gets at most one problem: one that is too wide and also holds a line break is reported
// as TooWide.
std::vector<FieldProblem> unwritableFields(const RecordView& record) {
    std::vector<FieldProblem> problems;
    for (int c = 0; c < kColumnCount; ++c) {
        const std::string_view field = record[c];
        const auto width = static_cast<std::size_t>(kFieldWidths[c]);
        if (field.size() > width)
            problems.push_back({c, FieldFault::TooWide});
        // Reading ends a line at a CR or LF, and the catalog at a byte 26 that starts a
        // line, which a number filling its whole width would.
        else if (field.find_first_of("\r\n") != std::string_view::npos ||
                 (c == colNum && field.size() == width && field.front() == 26))
            problems.push_back({c, FieldFault::LineBreak});
    }
    return problems;
}

RecordNotWritable::RecordNotWritable(int r, std::vector<FieldProblem> p)
    : platform::Exception("record " + std::to_string(r) + " does not fit a catalog line"), row(r),
      problems(std::move(p)) {}

// On false, out is as it was before the call. Widths are checked before anything is laid out,
// since a wider field would be copied to a place before its own start.
bool appendCatalogLine(const RecordView& record, std::string& out) {
    for (int c = 0; c < kColumnCount; ++c) {
        if (record[c].size() > static_cast<std::size_t>(kFieldWidths[c]))
            return false;
    }
    const std::size_t at = out.size();
    out.append(kLineLength, ' ');
    // Taken after the append, which may move the string's buffer.
    char* line = out.data() + at;
    for (int c = 0; c < kColumnCount; ++c) {
        const std::string_view field = record[c];
        // Right-aligned over the spaces already there: with start 10 and width 6, "abc" lands on
        // bytes 13 to 15.
        field.copy(line + kFieldStarts[c] + kFieldWidths[c] - field.size(), field.size());
    }
    // A break in a field is one in the line; a byte 26 can start the line only as the first
    // byte of a number that fills its width. One pass over the line finds either.
    if (std::memchr(line, '\n', kLineLength) || std::memchr(line, '\r', kLineLength) ||
        line[0] == 26) {
        out.resize(at);
        return false;
    }
    out.append("\r\n");
    return true;
}

std::string catalogLine(const RecordView& record) {
    std::string line;
    line.reserve(kLineLength + 2);
    // A record on its own has no row to name, hence the 0. The CR LF that appendCatalogLine() adds
    // is cut off again below.
    if (!appendCatalogLine(record, line))
        throw RecordNotWritable(0, unwritableFields(record));
    line.resize(kLineLength);
    return line;
}

// Walks down from the last column to the first one starting at or before pos. With starts 0, 4 and
// 39, position 20 gives column 1; a position past the line's end gives the last column.
int columnAt(std::size_t pos) {
    int c = kColumnCount - 1;
    while (c > 0 && static_cast<std::size_t>(kFieldStarts[c]) > pos)
        --c;
    return c;
}

} // namespace catalog
