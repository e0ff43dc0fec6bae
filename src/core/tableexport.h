#pragma once
// The whole catalog as a spreadsheet table: a header row and one row per record, in UTF-8
// with a byte-order mark and CR LF line ends, so that a spreadsheet opens it right with a
// double-click.

#include <string>
#include <string_view>

#include "core/recordstore.h"

namespace tableexport {

// The table's file name, as the file system spells it (UTF-8).
extern const char kTableFileName[];
// The header of each column, in column order (UTF-8); the import knows them.
extern const char* const kTableHeaders[catalog::kColumnCount];

// A value that a spreadsheet would take for a formula (it starts with "=", "+", "-" or "@")
// is written with an apostrophe before it, so that it opens as the text it is; one that
// already starts with apostrophes before such a sign gets one more, so that the import,
// which takes one off, gives back every value as it was. The cell without that apostrophe:
std::string_view formulaGuardRemoved(std::string_view cell);

// The table of the records of rows 1..N, fields separated by separator.
std::string tableText(const catalog::RecordStore& records, char separator);

// Writes the table to path, replacing an earlier file whole only once the new one is
// complete. Throws platform::EInOutError; with code 5 and touching nothing when path is
// the catalog file at catalogPath itself, however reached.
void writeTable(const std::string& path, const catalog::RecordStore& records, char separator,
                const std::string& catalogPath);

} // namespace tableexport
