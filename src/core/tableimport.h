#pragma once
// A spreadsheet table's rows as records of the catalog: the columns found by their header
// names, each row made a record as Add makes one, through the same field rules. Reading
// changes nothing: the caller appends the records it gets.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"

namespace tableimport {

// What the user's regional settings decide, given by the caller (all in Windows-1251).
struct Rules {
    std::string today;          // the date of change where the table gives none
    std::string emptyDateGiven; // what Add stores for an empty date given ("  .  .  ")
    // A date given as the record stores it, or nothing when the text does not read as one.
    std::function<std::optional<std::string>(std::string_view)> dateGiven;
    // The separator the export writes, recognised in a header beside ";", "," and tab.
    char listSeparator = ';';
};

// Why a row was not added.
enum class RowFault {
    OpenQuote,        // a quote not closed before the end of the file
    ForeignCharacter, // in `column`, a character Windows-1251 lacks
    NoName,           // no film name
    NotADiskCount,    // `value` is no number from 1 to 999
    DateNotRead,      // `value` does not read as a date given
    TooLong,          // `column` is longer than its field
    LineBreak,        // `column` holds a line break
};

// A row that was not added: its line in the file and why.
struct NotAdded {
    int line = 0;
    RowFault why = RowFault::NoName;
    int column = 0;    // the field, where the fault is one of a field
    std::string value; // the cell as the table gives it (UTF-8), where the fault is its text
    bool operator==(const NotAdded&) const = default;
};

// Why a table was refused whole.
enum class TableRefusal {
    None,
    Empty,       // not even a header row
    NoFilmNames, // no column of film names: columnNames holds the header's names
};

struct Result {
    TableRefusal refusal = TableRefusal::None;
    // The header's names as the table spells them (UTF-8), where it has no film names.
    std::vector<std::string> columnNames;
    // The records of the rows read, numbered on from the catalog's last one.
    std::vector<catalog::Record> records;
    int added = 0; // records.size()
    // The row of the store the first of them goes to once appended.
    int firstRow = 0;
    std::vector<NotAdded> notAdded;
    // The line of the first row not read because the catalog was full; 0 when none.
    int stoppedAtLine = 0;
    // The header names of the columns left out, as the table spells them (UTF-8).
    std::vector<std::string> unknownColumns;
};

// The records of the rows of the table in text (UTF-8 with or without its byte-order mark,
// or Windows-1251, told apart as the catalog loader tells them), for a catalog that holds
// recordsBefore records: numbered on from them, and no more than it has room for. No
// records when the table is refused whole.
Result readTable(std::string_view text, const Rules& rules, int recordsBefore);

} // namespace tableimport
