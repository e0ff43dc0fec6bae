#pragma once
// The whole catalog as a spreadsheet table: a header row and one row per record, in UTF-8
// with a byte-order mark and CR LF line ends, so that a spreadsheet opens it right with a
// double-click (its format: core/tableformat.h).

#include <string>
#include <string_view>

#include "core/recordstore.h"
#include "core/tableformat.h"

namespace tableexport {

// The table of the records of rows 1..N, fields separated by separator.
std::string tableText(const catalog::RecordStore& records, char separator);

// Writes the table to path, replacing an earlier file whole only once the new one is
// complete, and returns None. Touches nothing and says why when path is the catalog file
// at catalogPath or its backup beside it, under any name (tableformat::refusalOf). Throws
// platform::EInOutError when the file cannot be written.
tableformat::Refusal writeTable(const std::string& path, const catalog::RecordStore& records,
                                char separator, const std::string& catalogPath);

} // namespace tableexport
