#pragma once
// A spreadsheet table as CSV text (RFC 4180, read leniently): rows of fields separated by
// one character, a field quoted when it holds the separator, a quote or a line break, a
// quote inside a quoted field doubled. The table knows bytes only: which code page they
// are in is the caller's business (every separator, quote and line break is ASCII in both
// UTF-8 and Windows-1251).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace csvtable {

// One row as read: its fields, unquoted, and the line of the file it starts on (from 1).
struct TableRow {
    int line = 0;
    std::vector<std::string> fields;
    // A quote opened in the row was never closed: the last field ran to the end of the text.
    bool openQuote = false;
};

// Reads the rows of a table text one by one. A row ends at a CR LF, LF or lone CR outside
// quotes; a last row without a line break counts, an empty text has no row. A quote opens
// a quoted field only at its start; elsewhere it is a character like any other, and what
// follows a closing quote up to the next separator is kept as written (as spreadsheets
// read such text).
class TableReader {
public:
    TableReader(std::string_view text, char separator);

    // The next row into row; false at the end of the text.
    bool next(TableRow& row);

    // The separator a table's text uses, told by its first row: whichever of candidates
    // stands there most often outside quotes (the first of them on a tie, and when none
    // does: a table of one column).
    static char separatorOf(std::string_view text, std::string_view candidates = ";,\t");

private:
    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    char separator_;
};

// Appends one row to out: the fields separated by separator, each quoted where it must be
// (it holds the separator, a quote, a CR or LF, or starts or ends with a space), and CR LF.
void appendRow(std::string& out, const std::vector<std::string_view>& fields, char separator);

} // namespace csvtable
