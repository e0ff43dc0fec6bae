// Reading a table as the import window offers it: the guesses (encoding, separator, header
// row, the field of each column), the choices taken as given, values fitted to the
// catalog's fields or rows left out, the counts, the report table, and the files a table
// is never written to.

#include "core/tableimport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/tableexport.h"
#include "core/tableformat.h"
#include "platform/cp1251.h"
#include "platform/files.h"
#include "samples.h"
#include "tempdir.h"

#ifndef _WIN32
#include <unistd.h>

#include "process.h"
#endif

namespace {

using catalog::colDate;
using catalog::colDatOut;
using catalog::colKol;
using catalog::colName;
using catalog::colOut;
using catalog::colRol;
using catalog::colText;
using tableimport::Encoding;
using tableimport::FitKind;
using tableimport::Fitted;
using tableimport::kNotRead;
using tableimport::NotAdded;
using tableimport::RowFault;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kToday = "26.12.2026";
const std::string kBom = "\xEF\xBB\xBF";
const std::string kNoDate = "  .  .  ";

std::string cp(const std::string& utf8) {
    return codepage::toCp1251(utf8);
}

// A record from UTF-8 fields: Num, Name, Kol, Rol, Date, Text, Out, DatOut.
catalog::Record rec(std::initializer_list<std::string> utf8) {
    catalog::Record r;
    int c = 0;
    for (const std::string& f : utf8)
        r[c++] = cp(f);
    return r;
}

// Dates as a core test has them: "dd.mm.yy" given (day and month may be blank), and
// "dd.mm.yyyy" changed, with days and months that a calendar has.
bool dayAndMonth(std::string_view text) {
    const auto number = [&](std::size_t at) {
        return (text[at] == ' ' ? 0 : text[at] - '0') * 10 + (text[at + 1] - '0');
    };
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i == 2 || i == 5 ? text[i] != '.'
                             : !(std::isdigit(text[i]) || (i < 5 && text[i] == ' ')))
            return false;
    return number(0) <= 31 && number(3) <= 12;
}
tableimport::Rules rules() {
    tableimport::Rules r;
    r.today = kToday;
    r.emptyDateGiven = kNoDate;
    r.dateGiven = [](std::string_view d) -> std::optional<std::string> {
        if (d.size() != 8 || !dayAndMonth(d))
            return std::nullopt;
        return std::string(d);
    };
    r.dateOfChange = [](std::string_view d) -> std::optional<std::string> {
        if (d.size() != 10 || !dayAndMonth(d.substr(0, 8)))
            return std::nullopt;
        return std::string(d);
    };
    r.listSeparator = ';';
    r.decimalSeparator = ',';
    return r;
}

using testsupport::throughFile;

tableimport::Choices fitting(bool on) {
    tableimport::Choices c;
    c.fit = on;
    return c;
}

// --- The guesses ---------------------------------------------------------------------

TEST(TableGuess, EveryKnownHeaderNameGuessesItsField) {
    struct Case {
        const char* name;
        int field;
    } cases[] = {
        {"Название", colName},
        {"Фильм", colName},
        {"Наименование", colName},
        {"Русское название", colName},
        {"Title", colName},
        {"Name", colName},
        {"Film", colName},
        {"Movie", colName},
        {"TranslatedTitle", colName},
        {"OriginalTitle", colName},
        {"Оригинальное название", colName},
        {"Название фильма", colName},
        {"Дисков", colKol},
        {"Кол-во дисков", colKol},
        {"Количество", colKol},
        {"Кол-во", colKol},
        {"Диски", colKol},
        {"Disks", colKol},
        {"Discs", colKol},
        {"DiskCount", colKol},
        {"Количество дисков", colKol},
        {"Актёр", colRol},
        {"Актер", colRol},
        {"Актёры", colRol},
        {"В ролях", colRol},
        {"Главная роль", colRol},
        {"Actor", colRol},
        {"Actors", colRol},
        {"Cast", colRol},
        {"Starring", colRol},
        {"В главной роли", colRol},
        {"Примечание", colText},
        {"Примечания", colText},
        {"Комментарий", colText},
        {"Заметки", colText},
        {"Описание", colText},
        {"Notes", colText},
        {"Comments", colText},
        {"Comment", colText},
        {"Description", colText},
        {"Кому", colOut},
        {"Кому отдал", colOut},
        {"Отдал", colOut},
        {"Взял", colOut},
        {"У кого", colOut},
        {"Borrower", colOut},
        {"Loaned to", colOut},
        {"Lent to", colOut},
        {"Отдал (кому)", colOut},
        {"Когда отдал", colDatOut},
        {"Дата выдачи", colDatOut},
        {"Отдано", colDatOut},
        {"Date loaned", colDatOut},
        {"Lent on", colDatOut},
        {"Дата", colDatOut},
        {"Изменено", colDate},
        {"Дата изменения", colDate},
        {"Last change", colDate},
        {"Последнее изменение", colDate},
        // Letter case, "ё" and spaces aside.
        {"  ОРИГИНАЛЬНОЕ  название ", colName},
        {"АКТЁРЫ", colRol},
        {"LoanedTo", colOut},
        {"disk count", colKol},
        {"\xC2\xA0Кому\xC2\xA0отдал", colOut},
        // A kind of disk is no count; a number is the catalog's own.
        {"Media", kNotRead},
        {"Носитель", kNotRead},
        {"№", kNotRead},
        {"Year", kNotRead},
        {"", kNotRead},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tableimport::guessField(c.name).field, c.field) << c.name;
    // Where a title in the user's language and an original title both stand, the first fills
    // the name.
    EXPECT_LT(tableimport::guessField("Название").rank,
              tableimport::guessField("Оригинальное название").rank);
    EXPECT_LT(tableimport::guessField("TranslatedTitle").rank,
              tableimport::guessField("OriginalTitle").rank);
}

struct LayoutCase {
    const char* name;
    std::string bytes;
    Encoding encoding;
    char separator;
    bool headerRow;
    std::vector<int> fields;
    int disagreeingLine = 0;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class TableLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TableLayout, IsGuessedFromTheWholeTable) {
    const LayoutCase& c = GetParam();
    const tableimport::Layout layout = tableimport::settle(throughFile(c.bytes), rules(), {});
    EXPECT_EQ(layout.encoding, c.encoding);
    EXPECT_EQ(layout.separator, c.separator);
    EXPECT_EQ(layout.headerRow, c.headerRow);
    EXPECT_EQ(layout.fields, c.fields);
    EXPECT_EQ(layout.disagreeingLine, c.disagreeingLine);
}

std::string utf16le(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto ch = static_cast<char32_t>(codepage::nextUtf8(utf8, i));
        out += static_cast<char>(ch & 0xFF);
        out += static_cast<char>(ch >> 8);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableLayout,
    ::testing::Values(
        LayoutCase{"calc_utf8_natural_russian_names",
                   "Название,Год,Дисков,В ролях,Кому отдал,Когда отдал\n"
                   "Сталкер,1979,2,\"Кайдановский, Солоницын\",Петя,03.04.05\n",
                   Encoding::Utf8,
                   ',',
                   true,
                   {colName, kNotRead, colKol, colRol, colOut, colDatOut}},
        LayoutCase{"excel_windows_1251_with_its_sep_line",
                   cp("sep=;\r\nФильм;Актёр;Примечания\r\nЗеркало;Терехова;\r\n"),
                   Encoding::Windows1251,
                   ';',
                   true,
                   {colName, colRol, colText}},
        LayoutCase{"unicode_text_of_a_spreadsheet",
                   utf16le("Title\tCast\r\nСолярис\tБанионис\r\n"),
                   Encoding::Utf16,
                   '\t',
                   true,
                   {colName, colRol}},
        LayoutCase{"pipes_and_no_header",
                   "Сталкер|1979|2\nСолярис|1972|1\n",
                   Encoding::Utf8,
                   '|',
                   false,
                   {kNotRead, kNotRead, kNotRead}},
        // Of two title columns, the user's language; of two of one rank, the first.
        LayoutCase{"original_and_russian_titles",
                   "OriginalTitle;Название;Title\r\nSolaris;Солярис;x\r\n",
                   Encoding::Utf8,
                   ';',
                   true,
                   {kNotRead, colName, kNotRead}},
        LayoutCase{"two_titles_of_one_rank",
                   "Title;Name\r\nA;B\r\n",
                   Encoding::Utf8,
                   ';',
                   true,
                   {colName, kNotRead}},
        // An ASCII header says nothing: two rows of UTF-8 outvote one of Windows-1251.
        LayoutCase{"rows_that_disagree",
                   "Title\r\nСталкер\r\n" + cp("Зеркало") + "\r\nСолярис\r\n",
                   Encoding::Utf8,
                   ',',
                   true,
                   {colName},
                   3},
        LayoutCase{"windows_1251_outvoting_utf8",
                   "Title\r\n" + cp("Зеркало") + "\r\nСталкер\r\n" + cp("Солярис") + "\r\n",
                   Encoding::Windows1251,
                   ',',
                   true,
                   {colName},
                   3},
        // "ЕЁ" in Windows-1251 is valid UTF-8 ("Ũ"), yet no Russian table means that.
        LayoutCase{"windows_1251_that_is_valid_utf8",
                   "Title\r\n" + cp("ЕЁ") + "\r\n" + cp("В«А»") + "\r\n",
                   Encoding::Windows1251,
                   ',',
                   true,
                   {colName}},
        LayoutCase{"utf8_beyond_cyrillic",
                   "Title;Cast\r\nDekalog;Kieślowski\r\nAmélie;Tautou\r\n",
                   Encoding::Utf8,
                   ';',
                   true,
                   {colName, colRol}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableGuess, TheUsersChoicesAreTakenAsGiven) {
    const std::string bytes = throughFile(cp("Фильм;Год\r\nСталкер;1979\r\n"));
    tableimport::Choices choices;
    choices.encoding = Encoding::Utf8;
    choices.separator = ',';
    choices.headerRow = false;
    choices.fields = std::vector<int>{colName};
    const tableimport::Layout layout = tableimport::settle(bytes, rules(), choices);
    EXPECT_EQ(layout.encoding, Encoding::Utf8);
    EXPECT_EQ(layout.separator, ',');
    EXPECT_FALSE(layout.headerRow);
    EXPECT_EQ(layout.fields, std::vector<int>{colName});

    // The preview shows what would be stored: Windows-1251 bytes read as UTF-8 are no text.
    const auto rows = tableimport::preview(bytes, layout, 20);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].line, 1);
    EXPECT_EQ(rows[0].cells.size(), 1u);
    EXPECT_NE(rows[0].cells[0], "Фильм;Год");
    choices.encoding = Encoding::Windows1251;
    choices.separator = ';';
    const auto right = tableimport::preview(bytes, tableimport::settle(bytes, rules(), choices), 1);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].cells, (std::vector<std::string>{"Фильм", "Год"}));
}

TEST(TableGuess, ThePreviewReadsOnlyTheRowsItShows) {
    std::string bytes = "Title;Notes\r\n";
    for (int i = 1; i <= 100; ++i)
        bytes.append("F").append(std::to_string(i)).append(";n\r\n");
    bytes += "\"never closed\r\n"; // a reading to the end would meet it
    const tableimport::Layout layout = tableimport::settle(bytes, rules(), {});
    const auto rows = tableimport::preview(bytes, layout, 20);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows.front().line, 2);
    EXPECT_EQ(rows.back().line, 21);
    EXPECT_EQ(rows.back().cells, (std::vector<std::string>{"F20", "n"}));
}

// --- Reading with the choices ----------------------------------------------------------

TEST(TableReading, ATableWithoutAHeaderIsReadAsTheUserMapsIt) {
    tableimport::Choices choices;
    choices.headerRow = false;
    choices.fields = std::vector<int>{colName, kNotRead, colKol, colName};
    const auto result = tableimport::readTable(
        throughFile("Stalker;1979;2;x\r\nSolaris;1972;1;y\r\n"), rules(), 5, choices);
    EXPECT_EQ(result.refusal, tableimport::TableRefusal::None);
    EXPECT_EQ(result.records, (std::vector<catalog::Record>{
                                  rec({"6", "Stalker", "2", "", kToday, "", "", kNoDate}),
                                  rec({"7", "Solaris", "1", "", kToday, "", "", kNoDate})}));
    EXPECT_EQ(result.firstRow, 6);
    EXPECT_EQ(result.rows, 2);

    // Without a column of names, nothing comes in.
    choices.fields = std::vector<int>{kNotRead, colKol};
    EXPECT_EQ(tableimport::readTable(throughFile("Stalker;2\r\n"), rules(), 0, choices).refusal,
              tableimport::TableRefusal::NoFilmNames);
}

TEST(TableReading, UnicodeTextAndExcelsSeparatorLine) {
    const auto unicode = tableimport::readTable(
        throughFile(utf16le("Title\tCast\r\nСолярис\tБанионис\r\n")), rules(), 0);
    EXPECT_EQ(unicode.records, std::vector<catalog::Record>{rec(
                                   {"1", "Солярис", "1", "Банионис", kToday, "", "", kNoDate})});

    // Excel's "sep=" line is no header, and the lines keep their numbers in the file.
    const auto excel =
        tableimport::readTable(throughFile("sep=,\r\nTitle,Disks\r\nA;B,1\r\nC,0\r\n"), rules(), 0);
    EXPECT_EQ(excel.records,
              std::vector<catalog::Record>{rec({"1", "A;B", "1", "", kToday, "", "", kNoDate})});
    EXPECT_EQ(excel.notAdded, (std::vector<NotAdded>{{4, RowFault::NotADiskCount, colKol, "0"}}));
}

TEST(TableReading, CountsTheSpinEditHoldsAreTakenAsTheyStand) {
    std::string bytes = "Title;Disks\r\n";
    const char* counts[] = {"-", "+3", "1,5", "007", "+", "999", " 12 "};
    for (const char* count : counts)
        bytes += std::string("F;") + count + "\r\n";
    const auto result = tableimport::readTable(throughFile(bytes), rules(), 0);
    EXPECT_TRUE(result.notAdded.empty());
    ASSERT_EQ(result.records.size(), std::size(counts));
    std::vector<std::string> stored;
    for (const catalog::Record& r : result.records)
        stored.push_back(r.Kol);
    EXPECT_EQ(stored, (std::vector<std::string>{"-", "+3", "1,5", "007", "+", "999", "12"}));
}

// --- Fitting -----------------------------------------------------------------------------

const std::string kHeader = "Title;Disks;Actors;Notes;Borrower;Date loaned;Last change\r\n";

struct FitCase {
    const char* name;
    std::string row;          // UTF-8, under kHeader
    catalog::Record record;   // fitting on
    std::vector<Fitted> fits; // all on line 2
    NotAdded fault;           // fitting off, line 2
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class TableFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(TableFitting, ChangesTheValueAndSaysSoOrLeavesTheRowOut) {
    const FitCase& c = GetParam();
    const std::string bytes = throughFile(kHeader + c.row + "\r\n");
    const auto on = tableimport::readTable(bytes, rules(), 0, fitting(true));
    EXPECT_TRUE(on.notAdded.empty());
    EXPECT_EQ(on.records, std::vector<catalog::Record>{c.record});
    EXPECT_EQ(on.fitted, c.fits);

    const auto off = tableimport::readTable(bytes, rules(), 0, fitting(false));
    EXPECT_TRUE(off.records.empty());
    EXPECT_TRUE(off.fitted.empty());
    EXPECT_EQ(off.notAdded, std::vector<NotAdded>{c.fault});
}

const std::string k35(35, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, TableFitting,
    ::testing::Values(
        FitCase{"a_name_too_long_ends_in_an_ellipsis",
                std::string(36, 'x'),
                rec({"1", std::string(34, 'x') + "…", "1", "", kToday, "", "", kNoDate}),
                {{2, FitKind::Shortened, colName}},
                {2, RowFault::TooLong, colName, ""}},
        FitCase{"spaces_before_the_ellipsis_dropped",
                std::string(32, 'a') + "   bbbbbbb",
                rec({"1", std::string(32, 'a') + "…", "1", "", kToday, "", "", kNoDate}),
                {{2, FitKind::Shortened, colName}},
                {2, RowFault::TooLong, colName, ""}},
        FitCase{"a_long_note_gets_no_space_after_its_ellipsis",
                "F;;;" + std::string(60, 'n'),
                rec({"1", "F", "1", "", kToday, std::string(49, 'n') + "…", "", kNoDate}),
                {{2, FitKind::Shortened, colText}},
                {2, RowFault::TooLong, colText, ""}},
        // A note that ends in an ellipsis of its own keeps the space Add gives it.
        FitCase{"a_note_of_its_own_ellipsis_and_a_name_too_long",
                std::string(36, 'x') + ";;;Ну…",
                rec({"1", std::string(34, 'x') + "…", "1", "", kToday, "Ну… ", "", kNoDate}),
                {{2, FitKind::Shortened, colName}},
                {2, RowFault::TooLong, colName, ""}},
        FitCase{"dashes_arrows_marks_and_quotes_their_nearest",
                "x − y ‒ z ‑ w → v ← u;;Amélie Poulain Łódź;‛q‟ ″s″ a\u200Bb 日",
                rec({"1", "x - y - z - w -> v <- u", "1", "Amelie Poulain Lodz", kToday,
                     "‘q“ \"s\" ab ? ", "", kNoDate}),
                {{2, FitKind::Replaced, colName},
                 {2, FitKind::Replaced, colRol},
                 {2, FitKind::Replaced, colText}},
                {2, RowFault::ForeignCharacter, colName, ""}},
        FitCase{"a_line_break_in_a_name_a_space",
                "\"Stalker\r\nDirector's cut\";;;\"two\nlines\"",
                rec({"1", "Stalker Director's cut", "1", "", kToday, "two lines ", "", kNoDate}),
                {{2, FitKind::LineBreaks, colName}},
                {2, RowFault::LineBreak, colName, ""}},
        FitCase{"control_characters_taken_out_a_tab_a_space",
                std::string("Na\0me;;A\tB;no\x01te", 16),
                rec({"1", "Name", "1", "A B", kToday, "note ", "", kNoDate}),
                {{2, FitKind::ControlCharacters, colName},
                 {2, FitKind::ControlCharacters, colRol},
                 {2, FitKind::ControlCharacters, colText}},
                {2, RowFault::ControlCharacter, colName, ""}},
        FitCase{"a_count_the_field_does_not_hold_made_one",
                "F;many",
                rec({"1", "F", "1", "", kToday, "", "", kNoDate}),
                {{2, FitKind::CountMadeOne, colKol}},
                {2, RowFault::NotADiskCount, colKol, "many"}},
        FitCase{"a_count_out_of_range_made_one",
                "F;-5",
                rec({"1", "F", "1", "", kToday, "", "", kNoDate}),
                {{2, FitKind::CountMadeOne, colKol}},
                {2, RowFault::NotADiskCount, colKol, "-5"}},
        FitCase{"a_date_given_that_does_not_read_made_empty",
                "F;;;;Петя;вчера",
                rec({"1", "F", "1", "", kToday, "", "Петя", kNoDate}),
                {{2, FitKind::DateEmptied, colDatOut}},
                {2, RowFault::DateNotRead, colDatOut, "вчера"}},
        FitCase{"a_date_of_change_that_does_not_read_made_today",
                "F;;;;;;31.13.2020",
                rec({"1", "F", "1", "", kToday, "", "", kNoDate}),
                {{2, FitKind::DateMadeToday, colDate}},
                {2, RowFault::DateNotRead, colDate, "31.13.2020"}},
        // A list of actors: the first name, whatever the list's form.
        FitCase{"several_changes_in_one_row",
                "\"" + k35 + "x\";0;\"Kaidanovsky::Writer; Solonitsyn::Stalker\";;" +
                    std::string(21, 'b') + "→",
                rec({"1", std::string(34, 'x') + "…", "1", "Kaidanovsky", kToday, "",
                     std::string(19, 'b') + "…", kNoDate}),
                {{2, FitKind::Replaced, colOut},
                 {2, FitKind::CountMadeOne, colKol},
                 {2, FitKind::Shortened, colName},
                 {2, FitKind::Shortened, colOut}},
                {2, RowFault::ForeignCharacter, colOut, ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableFitting, ByteWithoutACharacterInAWindows1251Table) {
    // 0x98 has no character in the code page; the table is told by its other rows.
    const std::string bytes =
        throughFile(cp("Название;Примечание\r\nЗеркало;а") + "\x98" + cp("б\r\n"));
    const auto on = tableimport::readTable(bytes, rules(), 0, fitting(true));
    EXPECT_EQ(on.records, std::vector<catalog::Record>{
                              rec({"1", "Зеркало", "1", "", kToday, "аб ", "", kNoDate})});
    EXPECT_EQ(on.fitted, (std::vector<Fitted>{{2, FitKind::ControlCharacters, colText}}));
    const auto off = tableimport::readTable(bytes, rules(), 0, fitting(false));
    EXPECT_EQ(off.notAdded, (std::vector<NotAdded>{{2, RowFault::ControlCharacter, colText, ""}}));
}

TEST(TableFitting, ARowWithoutANameStaysOutAndTheCountsSaySo) {
    std::string bytes = "Title;Disks\r\n"
                        "ok;1\r\n"
                        ";2\r\n"       // 3: no name
                        " \t ; \t\r\n" // 4: blank, not counted
                        + std::string(40, 'x') +
                        ";abc\r\n" // 5: shortened, count made one
                        "y;x\r\n"; // 6: count made one
    const auto result = tableimport::readTable(throughFile(bytes), rules(), 0, fitting(true));
    EXPECT_EQ(result.notAdded, (std::vector<NotAdded>{{3, RowFault::NoName, 0, ""}}));
    const tableimport::Counts counts = tableimport::countsOf(result);
    EXPECT_EQ(counts.rows, 4);
    EXPECT_EQ(counts.added, 3);
    EXPECT_EQ(counts.fitted, 2);
    EXPECT_EQ(counts.rowsFitted[static_cast<int>(FitKind::Shortened)], 1);
    EXPECT_EQ(counts.rowsFitted[static_cast<int>(FitKind::CountMadeOne)], 2);
    EXPECT_EQ(counts.notAdded, 1);
    EXPECT_EQ(counts.rowsNotAdded[static_cast<int>(RowFault::NoName)], 1);
}

TEST(TableFitting, RowsPastAFullCatalogAreCountedAndLeftOut) {
    const std::string bytes = throughFile("Title\r\nlast\r\nover\r\n\r\nmore\r\n");
    const auto result =
        tableimport::readTable(bytes, rules(), catalog::kMaxRecords - 1, fitting(true));
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.stoppedAtLine, 3);
    EXPECT_EQ(result.rowsPastFull, 2);
    const tableimport::Counts counts = tableimport::countsOf(result);
    EXPECT_EQ(counts.rows, 3);
    EXPECT_EQ(counts.notAdded, 2);
    EXPECT_EQ(counts.pastFull, 2);
}

// --- The report table --------------------------------------------------------------------

std::string words(const tableimport::RowReport& row) {
    if (row.notAdded)
        return "out " + std::to_string(static_cast<int>(row.notAdded->why));
    if (row.pastFull)
        return "full";
    std::string out = "fitted";
    for (const Fitted& f : row.fitted)
        out.append(" ")
            .append(std::to_string(static_cast<int>(f.what)))
            .append("/")
            .append(std::to_string(f.column));
    return out;
}

TEST(TableReport, HoldsEveryRowLeftOutOrChangedAsTheTableGaveIt) {
    const std::string bytes = throughFile(cp("Название;Дисков;Год\r\n"
                                             "Сталкер;2;1979\r\n"
                                             ";=1+1;x\r\n"
                                             "Солярис;много;1972\r\n"
                                             "\"Два; слова\";1\r\n"));
    const tableimport::Layout layout = tableimport::settle(bytes, rules(), {});
    const auto result = tableimport::readTable(bytes, rules(), 0, layout.asChoices(true));
    EXPECT_EQ(tableimport::reportText(bytes, layout, result, ';', words),
              kBom + "Строка;Что сделано;Название;Дисков;Год\r\n"
                     "3;out 2;;'=1+1;x\r\n"
                     "4;fitted 4/2;Солярис;много;1972\r\n");
    // A table that came in whole needs no report.
    const std::string clean = throughFile("Title\r\nA\r\n");
    EXPECT_EQ(tableimport::reportText(clean, tableimport::settle(clean, rules(), {}),
                                      tableimport::readTable(clean, rules(), 0), ',', words),
              "");

    // Rows past a full catalog, and a table without a header row.
    tableimport::Choices choices;
    choices.headerRow = false;
    choices.fields = std::vector<int>{colName};
    const std::string rows = throughFile("A,1\r\nB, 2\r\n");
    const tableimport::Layout bare = tableimport::settle(rows, rules(), choices);
    const auto full = tableimport::readTable(rows, rules(), catalog::kMaxRecords - 1, choices);
    EXPECT_EQ(tableimport::reportText(rows, bare, full, ',', words),
              kBom + "Строка,Что сделано\r\n2,full,B,\" 2\"\r\n");
}

TEST(TableReport, IsNamedAfterTheTableAndWrittenBesideItOrInTheProgramsFolder) {
    EXPECT_EQ(tableimport::reportFileName("films.csv"), "films - отчёт импорта.csv");
    EXPECT_EQ(tableimport::reportFileName("my.films.txt"), "my.films - отчёт импорта.csv");
    EXPECT_EQ(tableimport::reportFileName("films"), "films - отчёт импорта.csv");

    TempDir program, tables;
    writeFile(program.file("base.txt"), "");
    const std::string table = tables.file("films.csv");
    writeFile(table, "Title\r\n");
    EXPECT_EQ(tableimport::writeReport(table, program.path(), "report", program.file("base.txt")),
              tables.file("films - отчёт импорта.csv"));
    EXPECT_EQ(readFile(tables.file("films - отчёт импорта.csv")), "report");

    // Where the table's folder cannot take it: a folder in the way of its name.
    std::filesystem::remove(testsupport::fsPath(tables.file("films - отчёт импорта.csv")));
    testsupport::makeFolder(tables.file("films - отчёт импорта.csv"));
    EXPECT_EQ(tableimport::writeReport(table, program.path(), "again", program.file("base.txt")),
              program.file("films - отчёт импорта.csv"));
    EXPECT_EQ(readFile(program.file("films - отчёт импорта.csv")), "again");
}

TEST(TableReport, GoesToTheProgramsFolderBesideAReadOnlyFolder) {
    TempDir program, tables;
    writeFile(program.file("base.txt"), "");
    const std::string folder = tables.file("cd");
    testsupport::makeFolder(folder);
#ifndef _WIN32
    // Root writes into a folder without write permission: a file system mounted read-only
    // stops root too.
    std::optional<testsupport::TmpfsMount> disk;
    if (::geteuid() == 0) {
        disk.emplace(folder, "size=64k,mode=0755");
        ASSERT_TRUE(disk->mounted()) << disk->error();
        writeFile(folder + "/films.csv", "Title\r\n");
        ASSERT_TRUE(disk->remountReadOnly());
    } else
#endif
    {
        writeFile(folder + "/films.csv", "Title\r\n");
        testsupport::makeReadOnly(folder);
    }
    try {
        writeFile(folder + "/probe", "");
        std::filesystem::remove(testsupport::fsPath(folder + "/probe"));
        GTEST_SKIP() << "this user writes into read-only folders (root)";
    } catch (const std::exception&) {
    }
    EXPECT_EQ(tableimport::writeReport(folder + "/films.csv", program.path(), "r",
                                       program.file("base.txt")),
              program.file("films - отчёт импорта.csv"));
    EXPECT_EQ(testsupport::listFolder(folder), "films.csv");
#ifndef _WIN32
    if (disk)
        return;
#endif
    std::filesystem::permissions(testsupport::fsPath(folder), std::filesystem::perms::owner_all);
}

// --- Files a table never replaces ---------------------------------------------------------

TEST(TableRefusal, TheCatalogAndItsBackupUnderEveryName) {
    TempDir dir;
    const std::string base = dir.file("base.txt");
    writeFile(base, testsupport::catalogBytes({rec({"1", "A"})}));
    testsupport::makeFolder(dir.file("sub"));
    using tableformat::Refusal;
    struct Case {
        std::string path;
        Refusal refusal;
    };
    std::vector<Case> cases = {
        {base, Refusal::CatalogFile},
        {dir.file("sub/../base.txt"), Refusal::CatalogFile},
        // No backup yet: its name is kept for it all the same.
        {dir.file("base.bak"), Refusal::BackupFile},
        {dir.file("BASE.BAK"), Refusal::BackupFile},
        {dir.file("sub/../base.bak. "), Refusal::BackupFile},
        {dir.file("sub/base.bak"), Refusal::None},
        {dir.file("base.bak.csv"), Refusal::None},
    };
    // Links where the system makes them (wine makes no symbolic ones).
    namespace fs = std::filesystem;
    const auto link = [&](const std::string& to, const std::string& name, bool symbolic) {
        std::error_code error;
        if (symbolic)
            fs::create_symlink(testsupport::fsPath(to), testsupport::fsPath(name), error);
        else
            fs::create_hard_link(testsupport::fsPath(to), testsupport::fsPath(name), error);
        return !error;
    };
    std::string names = "base.txt";
    for (const auto& [name, symbolic] : {std::pair{"hard.csv", false}, {"link.csv", true}}) {
        if (link(base, dir.file(name), symbolic)) {
            cases.push_back({dir.file(name), Refusal::CatalogFile});
            names += std::string(" ") + name;
        }
    }
    catalog::RecordStore store;
    store.append(rec({"1", "B"}));
    for (const Case& c : cases) {
        EXPECT_EQ(tableformat::refusalOf(c.path, base), c.refusal) << c.path;
        if (c.refusal != Refusal::None) {
            EXPECT_EQ(tableexport::writeTable(c.path, store, ';', base), c.refusal) << c.path;
        }
    }
    EXPECT_EQ(testsupport::listFolder(dir.path()), names + " sub");
    EXPECT_EQ(readFile(base), testsupport::catalogBytes({rec({"1", "A"})}));

    writeFile(dir.file("base.bak"), "this morning");
    std::vector<std::string> backups = {dir.file("base.bak")};
    if (link(dir.file("base.bak"), dir.file("bak-link.csv"), true))
        backups.push_back(dir.file("bak-link.csv"));
    for (const std::string& path : backups) {
        EXPECT_EQ(tableexport::writeTable(path, store, ';', base), Refusal::BackupFile) << path;
    }
    EXPECT_EQ(readFile(dir.file("base.bak")), "this morning");
}

} // namespace
