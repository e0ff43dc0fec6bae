#pragma once
// A spreadsheet table's rows as records of the catalog: the columns found by their header
// names, each row appended as Add appends a record, through the same field rules.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/actorlist.h"
#include "core/recordstore.h"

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
    int added = 0;
    // The rows of the store that the import appended: first, and added of them.
    int firstRow = 0;
    std::vector<NotAdded> notAdded;
    // The line of the first row not read because the catalog was full; 0 when none.
    int stoppedAtLine = 0;
    // The header names of the columns left out, as the table spells them (UTF-8).
    std::vector<std::string> unknownColumns;
};

// Appends a record to records for each row of the table in text (UTF-8 with or without
// its byte-order mark, or Windows-1251, told apart as the catalog loader tells them), and
// offers each record's actor to actors. Changes nothing when the table is refused whole.
Result importTable(std::string_view text, catalog::RecordStore& records, catalog::ActorList& actors,
                   const Rules& rules);

} // namespace tableimport
