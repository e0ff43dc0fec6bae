#pragma once
// A record of the catalog and the format of its line in the catalog file: eight fields at
// fixed positions, right-aligned in their widths, 165 characters and CR LF a line.
//
// Record fields are bytes in Windows-1251, never converted to numbers or dates.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

namespace catalog {

enum Column : int { colNum, colName, colKol, colRol, colDate, colText, colOut, colDatOut };
inline constexpr int kColumnCount = 8;

// Widths of the fields in a catalog line, in column order; they are also the limits of
// the values, so that every line stays 165 characters long.
inline constexpr std::array<int, kColumnCount> kFieldWidths{4, 35, 3, 35, 10, 50, 20, 8};
inline constexpr int kLineLength = 165;
// A record number has at most four digits.
inline constexpr int kMaxRecords = 9999;

struct RecordView;

struct Record {
    std::string Num, Name, Kol, Rol, Date, Text, Out, DatOut;

    Record() = default;
    Record(std::string num, std::string name = {}, std::string kol = {}, std::string rol = {},
           std::string date = {}, std::string text = {}, std::string out = {},
           std::string datOut = {});
    Record(const RecordView& view);

    std::string& operator[](int column);
    const std::string& operator[](int column) const;
    bool operator==(const Record&) const = default;
};

// A record as the store holds it: its eight fields as views of the store's own bytes,
// valid until the store next changes. A Record can be read as one anywhere.
struct RecordView {
    std::string_view Num, Name, Kol, Rol, Date, Text, Out, DatOut;

    RecordView() = default;
    RecordView(const Record& record);

    std::string_view& operator[](int column);
    std::string_view operator[](int column) const;
    bool operator==(const RecordView&) const = default;
};

// A record and a view are equal when their fields are (each converts to the other, so the
// comparison is spelt out).
bool operator==(const RecordView& view, const Record& record);
bool operator==(const Record& record, const RecordView& view);

// Removes every leading and trailing byte 0..32. Byte 160 and all others stay.
std::string_view trimControls(std::string_view text);
// The eight fields at their fixed positions, each trimmed. Positions a short line does not
// reach count as spaces; characters after position 165 are ignored.
Record readCatalogLine(std::string_view line);
// What keeps a field from its place in a catalog line.
enum class FieldFault {
    TooWide,   // more characters than the field's width
    LineBreak, // a CR or LF, or a byte 26 where it would start the line: the line would
               // read back as several, or end the catalog
    // A character that Windows-1251 lacks, which the text's conversion stood in for: what
    // the field would store is not what was typed. Only whoever converted the text can tell.
    ForeignCharacter,
};
struct FieldProblem {
    int column;
    FieldFault fault;
    bool operator==(const FieldProblem&) const = default;
};
// The fields of the record that cannot be written as they are, in column order. Every
// writer of catalog lines refuses a record with any, so that each line it writes is
// exactly 165 characters and CR LF.
std::vector<FieldProblem> unwritableFields(const RecordView& record);
// Appends the record's line and CR LF to out; false, with out as it was, when a field
// cannot be written as it is (what unwritableFields() names).
bool appendCatalogLine(const RecordView& record, std::string& out);
// The 165 characters of the record's line, each field right-aligned in its width, without
// the line break. Refuses (throws RecordNotWritable) a record that cannot be written as it
// is rather than cut or change it.
std::string catalogLine(const RecordView& record);

// A record of the given row whose fields cannot be written as a catalog line as they are.
class RecordNotWritable : public platform::Exception {
public:
    RecordNotWritable(int row, std::vector<FieldProblem> problems);
    int row;
    std::vector<FieldProblem> problems;
};

// Where each field starts in a catalog line (0-based), in column order.
constexpr std::array<int, kColumnCount> fieldStarts() {
    std::array<int, kColumnCount> starts{};
    int pos = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        starts[c] = pos;
        pos += kFieldWidths[c];
    }
    return starts;
}
inline constexpr auto kFieldStarts = fieldStarts();
static_assert(kFieldStarts[kColumnCount - 1] + kFieldWidths[kColumnCount - 1] == kLineLength);

// The bytes a line's fields are trimmed of: 0..32.
inline bool isControlOrSpace(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// A field of a catalog line, trimmed, as a view of the line; positions a short line does
// not reach count as spaces. In its written form when writing the field again gives the
// same characters: spaces and then the text, right up to the field's end.
struct LineField {
    std::string_view text;
    bool inWrittenForm = false;
};
LineField lineField(std::string_view line, int column);
// True when no field of the line holds anything.
bool blankLine(std::string_view line);
// True when the line's first 165 characters are what writing its fields gives, apart from
// the number.
bool lineInWrittenForm(std::string_view line);
// The column whose positions hold character pos (0-based) of a line.
int columnAt(std::size_t pos);

} // namespace catalog
