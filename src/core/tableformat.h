#pragma once
// What a spreadsheet table of films looks like, for both ways: the export writes it and the
// import reads it (and tables of other programs), so its names and marks stand here once.

#include <string>
#include <string_view>

#include "core/record.h"

namespace tableformat {

// The table's file name, as the file system spells it (UTF-8).
extern const char kTableFileName[];
// The header of each column as the export writes it, in column order (UTF-8).
extern const char* const kTableHeaders[catalog::kColumnCount];

// A spreadsheet takes UTF-8 without this mark for text in the system's code page.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A value that a spreadsheet would take for a formula (it starts with "=", "+", "-" or "@",
// maybe behind apostrophes) is written with an apostrophe before it, so that it opens as
// the text it is; one that already starts with apostrophes before such a sign gets one
// more, so that the import, which takes one off, gives back every value as it was.
bool needsFormulaGuard(std::string_view value);
// The cell without that apostrophe.
std::string_view formulaGuardRemoved(std::string_view cell);
// The value as a cell, with that apostrophe where it needs one.
std::string formulaGuarded(std::string_view value);

// What a header name says its column holds.
struct HeaderMeaning {
    enum Kind {
        Unknown,    // a name the table format does not know
        NumberOnly, // the record's number: read and not used, the catalog numbers anew
        Field,      // the catalog field `column`
    };
    Kind kind = Unknown;
    int column = 0;
    // The column holds a list of names, of which the first is the field's value.
    bool list = false;
    // Of two columns naming one field, the lower rank fills it (a title in the user's
    // language before an original title).
    int rank = 0;
};
// The meaning of a header name (Windows-1251), letter case, "ё" and spaces aside: the
// export's own names, and those other programs and spreadsheets write.
HeaderMeaning headerMeaning(std::string_view name);

// The report of an import: its name after the table's ("films.csv": "films" + this), and
// the headers of its first two columns, before the table's own (UTF-8).
inline constexpr char kReportNameEnd[] = " - отчёт импорта.csv";
extern const char* const kReportHeaders[2];

// Why a table may not be written at a path.
enum class Refusal {
    None,
    CatalogFile, // it is the catalog file
    BackupFile,  // it is the catalog's backup, base.bak beside it
};
// Whether path names the catalog file at catalogPath or its backup beside it: the same file
// through a link or another spelling, or, where no file stands there yet, the same name
// (letter case, trailing dots and spaces aside) in the same folder.
Refusal refusalOf(const std::string& path, const std::string& catalogPath);

// Puts a table's text in the file at path, replacing an earlier file whole only once the
// new one is complete. Throws platform::EInOutError.
void writeTableFile(const std::string& path, std::string_view text);

} // namespace tableformat
