#pragma once
// A spreadsheet table's rows as records of the catalog. The reading is pure: bytes and the
// user's choices in, records and an account of every row out; the caller appends the
// records. The import window calls the same functions for its guesses, its preview and its
// counts as the import does for its records, so what the window shows is what comes in.
//
// The window's way through:
//   Layout layout = settle(bytes, rules, choices);   // the guesses, and the choices settled
//   preview(bytes, layout, 20)                       // the grid's first rows
//   Result result = readTable(bytes, rules, recordsBefore, layout.asChoices(fit));
//   countsOf(result)                                 // "Будет добавлено фильмов: N из M."
// and on Добавить: the records of result appended (one edit of the catalog), then
// reportText() and writeReport() for the report table.

#include <array>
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
    // A date of change as the record stores it, or nothing when it does not read as one;
    // unset, every text is taken as it stands.
    std::function<std::optional<std::string>(std::string_view)> dateOfChange;
    // The separator the export writes, recognised in a table beside ";", ",", tab and "|".
    char listSeparator = ';';
    // The decimal separator, which the disk count's spin edit takes as it takes digits.
    char decimalSeparator = ',';
};

// --- The choices the import window offers ----------------------------------------------

// "Кодировка:": Определить / UTF-8 / Windows-1251 / UTF-16 (with its byte-order mark, or
// little-endian without one).
enum class Encoding { Detect, Utf8, Windows1251, Utf16 };

// "Разделитель:": Определить, or one of these.
inline constexpr char kDetectSeparator = '\0';
inline constexpr char kSeparators[] = {';', ',', '\t', '|'};

// The field a column of the table fills: catalog::colName..catalog::colDatOut, or this
// ("Не читать"). catalog::colNum is never one: the catalog numbers its records itself.
inline constexpr int kNotRead = -1;

struct Choices {
    Encoding encoding = Encoding::Detect;
    char separator = kDetectSeparator;
    // "Первая строка — названия столбцов"; unset: guessed (settle()).
    std::optional<bool> headerRow;
    // The field each column of the table fills, by column; unset: guessed from the header's
    // names. Of two columns given one field, the first fills it. Columns past the end of
    // the list are not read.
    std::optional<std::vector<int>> fields;
    // "Подогнать значения под поля каталога" (the window starts with it checked): every row
    // with a film name comes in, its values fitted; unchecked, rows that do not fit are
    // left out.
    bool fit = false;
};

// The choices as the reading settles them: every guess made.
struct Layout {
    Encoding encoding = Encoding::Utf8; // never Detect
    char separator = ';';
    bool headerRow = true;
    std::vector<int> fields; // one per column of the table's widest first rows
    // The header row's cells as the user reads them (UTF-8), one per column; empty strings
    // where there is no header row.
    std::vector<std::string> columnNames;
    // Where the encoding was detected: some rows read as the other encoding would read
    // them (UTF-8 in a Windows-1251 table, or the other way round). The first such line,
    // 0 when the rows agree. The window says so; the user may pick the encoding.
    int disagreeingLine = 0;
    // The choices that give this layout, with fitting as given.
    Choices asChoices(bool fit) const;
};

// The guesses for the window, and the settled choices for every other call: the encoding
// from the whole table, the separator from its first line ("sep=;" as Excel writes it, or
// the most frequent candidate), whether the first row is a header (one of its names is
// known, or it holds text in every cell and no number), and each column's field from its
// header name (letter case, "ё" and spaces aside). What choices give is kept as given.
Layout settle(std::string_view bytes, const Rules& rules, const Choices& choices);

// The field a header name (UTF-8) guesses, kNotRead when none; rank says how sure: of two
// columns guessing one field, the lower rank fills it (a title in the user's language
// before an original title), the first on a tie.
struct Guess {
    int field = kNotRead;
    int rank = 0;
};
Guess guessField(std::string_view headerName);

// One row of the preview grid: its line in the file and its cells as they will be stored,
// shown in UTF-8 (a wrong encoding shows as the garbled text it would store).
struct PreviewRow {
    int line = 0;
    std::vector<std::string> cells;
};
// The first rows of data (the header row aside), at most `rows` of them; reads only as far
// as it shows.
std::vector<PreviewRow> preview(std::string_view bytes, const Layout& layout, int rows);

// --- What the reading did --------------------------------------------------------------

// Why a row was not added.
enum class RowFault {
    OpenQuote,        // a quote not closed before the end of the file
    ForeignCharacter, // in `column`, a character Windows-1251 lacks
    NoName,           // no film name
    NotADiskCount,    // `value` is no count the disk count's field holds
    DateNotRead,      // `value`, in `column` (a date given or of change), is no date
    TooLong,          // `column` is longer than its field
    LineBreak,        // `column` holds a line break
    ControlCharacter, // `column` holds a control character or a byte with no character
};
inline constexpr int kRowFaultCount = 8;

// A row that was not added: its line in the file and why.
struct NotAdded {
    int line = 0;
    RowFault why = RowFault::NoName;
    int column = 0;    // the field, where the fault is one of a field
    std::string value; // the cell as the table gives it (UTF-8), where the fault is its text
    bool operator==(const NotAdded&) const = default;
};

// What fitting did to a value of a row that came in.
enum class FitKind {
    Shortened,         // cut to the field's width, ending in "…"
    Replaced,          // characters Windows-1251 lacks replaced by their nearest
    LineBreaks,        // line breaks made spaces
    ControlCharacters, // control characters and bytes with no character taken out
    CountMadeOne,      // a disk count the field does not hold made 1
    DateEmptied,       // a date given that does not read made empty
    DateMadeToday,     // a date of change that does not read made today's
};
inline constexpr int kFitKindCount = 7;

// One value of one row changed by fitting.
struct Fitted {
    int line = 0;
    FitKind what = FitKind::Shortened;
    int column = 0; // the field
    bool operator==(const Fitted&) const = default;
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
    // Every change fitting made, in the order of the rows.
    std::vector<Fitted> fitted;
    // The line of the first row not read because the catalog was full; 0 when none.
    int stoppedAtLine = 0;
    int rowsPastFull = 0; // the rows from that one on, blank ones aside
    // The header names of the columns left out, as the table spells them (UTF-8).
    std::vector<std::string> unknownColumns;
    // The rows of data in the table, blank ones aside: the M of "N из M".
    int rows = 0;
};

// The records of the rows of the table in bytes, for a catalog that holds recordsBefore
// records: numbered on from them, and no more than it has room for. No records when the
// table is refused whole. Fast enough to run again on every changed choice.
Result readTable(std::string_view bytes, const Rules& rules, int recordsBefore,
                 const Choices& choices = {});

// The counts of the window's line and of the summary.
struct Counts {
    int rows = 0;                                // M
    int added = 0;                               // N
    int fitted = 0;                              // rows added with some value changed
    std::array<int, kFitKindCount> rowsFitted{}; // rows with a change of each kind
    int notAdded = 0; // rows left out, those past a full catalog included
    std::array<int, kRowFaultCount> rowsNotAdded{}; // by fault
    int pastFull = 0;
};
Counts countsOf(const Result& result);

// --- The report table ------------------------------------------------------------------

// What the report says was done to one row: its faults or fits (words by the caller).
struct RowReport {
    int line = 0;
    const NotAdded* notAdded = nullptr; // the row was left out for this
    bool pastFull = false;              // the row was left out: the catalog was full
    std::vector<Fitted> fitted;         // or it came in with these changes
};

// The report table: a header row ("Строка", "Что сделано", then the table's own header
// names, or none where it has no header row), then, for every row left out or changed, its
// line, whatDone's words for it, and its cells as the table gave them. Written like the
// export: UTF-8 with the byte-order mark, fields separated by separator, quoted as RFC 4180
// says, with the formula guard. Empty when there is nothing to report.
std::string reportText(std::string_view bytes, const Layout& layout, const Result& result,
                       char separator,
                       const std::function<std::string(const RowReport&)>& whatDone);

// The report's file name for the table file tableName (UTF-8, no folder): for "films.csv",
// "films - отчёт импорта.csv".
std::string reportFileName(std::string_view tableName);

// Writes text as the report of the table at tablePath, beside it, or where that folder
// cannot be written in fallbackFolder (the program's folder); returns the path written.
// Never writes over the catalog or its backup (catalogPath, and base.bak beside it).
// Throws platform::EInOutError when neither place takes it.
std::string writeReport(const std::string& tablePath, const std::string& fallbackFolder,
                        std::string_view text, const std::string& catalogPath);

} // namespace tableimport
