// The catalog as a spreadsheet table: the export's bytes, the import of tables of every
// kind into records, every refusal, and an export imported again giving back the catalog.

#include "core/tableexport.h"
#include "core/tableimport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "platform/cp1251.h"
#include "platform/files.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kToday = "26.12.2026";

// The date given as a core test has it: the date field's form, two digits of year last.
std::optional<std::string> fieldFormDate(std::string_view text) {
    if (text.size() < 4 || text.size() > 8 ||
        text.find_first_not_of("0123456789. ") != std::string_view::npos ||
        text.substr(text.size() - 2).find_first_not_of("0123456789") != std::string_view::npos ||
        std::count(text.begin(), text.end(), '.') != 2)
        return std::nullopt;
    return std::string(text);
}

tableimport::Rules rules() {
    tableimport::Rules r;
    r.today = kToday;
    r.emptyDateGiven = "  .  .  ";
    r.dateGiven = fieldFormDate;
    r.listSeparator = ';';
    return r;
}

std::string cp(const std::string& utf8) {
    return codepage::toCp1251(utf8);
}

// Reads the table and appends its records to store, offering their actors to actors, as
// the import does.
tableimport::Result importText(std::string_view text, catalog::RecordStore& store,
                               catalog::ActorList& actors) {
    tableimport::Result result = tableimport::readTable(text, rules(), store.recordCount());
    for (catalog::Record& record : result.records) {
        actors.offer(record.Rol);
        store.append(std::move(record));
    }
    return result;
}

// Imports the table in a real file, read as the program reads it.
tableimport::Result importBytes(const std::string& bytes, catalog::RecordStore& store,
                                catalog::ActorList& actors) {
    return importText(testsupport::throughFile(bytes), store, actors);
}

std::vector<catalog::Record> recordsOf(const catalog::RecordStore& store) {
    std::vector<catalog::Record> out;
    for (int r = 1; r <= store.recordCount(); ++r)
        out.emplace_back(store.row(r));
    return out;
}

// A record from UTF-8 fields: Num, Name, Kol, Rol, Date, Text, Out, DatOut.
catalog::Record rec(std::initializer_list<std::string> utf8) {
    catalog::Record r;
    int c = 0;
    for (const std::string& f : utf8)
        r[c++] = cp(f);
    return r;
}

struct ImportCase {
    const char* name;
    std::string bytes;
    std::vector<catalog::Record> records;
    std::vector<std::string> unknownColumns = {};
};

void PrintTo(const ImportCase& c, std::ostream* os) {
    *os << c.name;
}

class TableImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(TableImport, RowsBecomeRecordsAsAddWritesThem) {
    const ImportCase& c = GetParam();
    catalog::RecordStore store;
    catalog::ActorList actors;
    const tableimport::Result result = importBytes(c.bytes, store, actors);
    EXPECT_EQ(result.refusal, tableimport::TableRefusal::None);
    EXPECT_EQ(result.notAdded, std::vector<tableimport::NotAdded>{});
    EXPECT_EQ(result.added, static_cast<int>(c.records.size()));
    EXPECT_EQ(recordsOf(store), c.records);
    EXPECT_EQ(result.unknownColumns, c.unknownColumns);
    for (const catalog::Record& r : c.records)
        EXPECT_EQ(actors.contains(r.Rol), !r.Rol.empty());
}

const std::string kBom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Cases, TableImport,
    ::testing::Values(
        ImportCase{"own_headers_utf8_with_mark",
                   kBom + "№;Название фильма;Количество дисков;В главной роли;Последнее изменение;"
                          "Примечание;Отдал (кому);Дата\r\n"
                          "57;Сталкер;2;Александр Кайдановский;01.02.2020;Зона;Петя;03.04.05\r\n",
                   {rec({"1", "Сталкер", "2", "Александр Кайдановский", "01.02.2020", "Зона ",
                         "Петя", "03.04.05"})}},
        ImportCase{"english_headers_commas_no_mark",
                   "Title,Discs,Cast,Comments,Borrower,Date loaned\n"
                   "Солярис,,\"Донатас Банионис, Наталья Бондарчук\",\"first\nsecond\",,\n",
                   {rec({"1", "Солярис", "1", "Донатас Банионис", kToday, "first second ", "",
                         "  .  .  "})}},
        ImportCase{"windows_1251_tabs_case_yo_and_spaces_in_headers",
                   cp(" НАЗВАНИЕ ФИЛЬМА \tв главной РОЛИ\tПослёднее изменение\r\n"
                      "Зеркало\tМаргарита Терехова\t\r\n"),
                   {rec({"1", "Зеркало", "1", "Маргарита Терехова", kToday, "", "", "  .  .  "})}},
        // A "Media" column holds a kind of disk, not a count.
        ImportCase{"other_english_names",
                   "Name;Media;Actor;Description;Loaned to\r\nFilm;3;Someone;Note;Vasya\r\n",
                   {rec({"1", "Film", "1", "Someone", kToday, "Note ", "Vasya", "  .  .  "})},
                   {"Media"}},
        ImportCase{"formula_guard_taken_off",
                   "Title;Notes;Actors\r\n'=SUM(A1);''=x;'-1\r\n'abc;'@home;+z|y\r\n",
                   {rec({"1", "=SUM(A1)", "1", "-1", kToday, "'=x ", "", "  .  .  "}),
                    rec({"2", "'abc", "1", "+z", kToday, "@home ", "", "  .  .  "})}},
        ImportCase{"number_read_and_not_used_blank_rows_skipped_unknown_named",
                   "Number;Year;Title;Genre\r\n9000;1979;A\r\n;;;\r\n\r\n12;;B;drama\r\n",
                   {rec({"1", "A", "1", "", kToday, "", "", "  .  .  "}),
                    rec({"2", "B", "1", "", kToday, "", "", "  .  .  "})},
                   {"Year", "Genre"}},
        ImportCase{"a_note_that_fills_its_field_gets_no_space",
                   "Title;Notes\r\n" + std::string("F;") + std::string(50, 'n') + "\r\n",
                   {rec({"1", "F", "1", "", kToday, std::string(50, 'n'), "", "  .  .  "})}},
        // The second column of a field is one the import leaves out, and says so.
        ImportCase{"of_two_columns_of_one_field_the_first_is_read",
                   "Title;Name\r\nfirst;second\r\n",
                   {rec({"1", "first", "1", "", kToday, "", "", "  .  .  "})},
                   {"Name"}},
        // Blank as a spreadsheet leaves a row it has emptied: no film, and no fault either.
        ImportCase{"a_row_of_spaces_and_tabs_only_is_skipped",
                   "Title;Notes\r\nA;x\r\n \t ;\t \r\n\t\r\nB;y\r\n",
                   {rec({"1", "A", "1", "", kToday, "x ", "", "  .  .  "}),
                    rec({"2", "B", "1", "", kToday, "y ", "", "  .  .  "})}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableImport, EveryRowThatDoesNotFitIsNamedWithItsLine) {
    // The line of each row stands beside it.
    // clang-format off
    const std::string table = "Title;Disks;Notes;Date loaned;Actor\r\n"
                              ";2\r\n"                                  // 2
                              + std::string(36, 'x') + "\r\n"           // 3
                              "日本\r\n"                                // 4
                              "A;0\r\nB;1000\r\nC;abc\r\nD;-1\r\n"      // 5..8
                              "E;;;31.02\r\n"                           // 9
                              "\"F\nG\"\r\n"                            // 10..11
                              "H;;" + std::string(51, 'n') + "\r\n"    // 12
                              "I;;;;" + std::string(36, 'a') + "\r\n"  // 13
                              "fine;999\r\n"                            // 14
                              "J;\"open\r\n";                           // 15
    // clang-format on
    catalog::RecordStore store;
    catalog::ActorList actors;
    const tableimport::Result result = importBytes(table, store, actors);
    using tableimport::RowFault;
    const std::vector<tableimport::NotAdded> expected = {
        {2, RowFault::NoName, 0, ""},
        {3, RowFault::TooLong, catalog::colName, ""},
        {4, RowFault::ForeignCharacter, catalog::colName, ""},
        {5, RowFault::NotADiskCount, catalog::colKol, "0"},
        {6, RowFault::NotADiskCount, catalog::colKol, "1000"},
        {7, RowFault::NotADiskCount, catalog::colKol, "abc"},
        {8, RowFault::NotADiskCount, catalog::colKol, "-1"},
        {9, RowFault::DateNotRead, catalog::colDatOut, "31.02"},
        {10, RowFault::LineBreak, catalog::colName, ""},
        {12, RowFault::TooLong, catalog::colText, ""},
        {13, RowFault::TooLong, catalog::colRol, ""},
        {15, RowFault::OpenQuote, 0, ""},
    };
    EXPECT_EQ(result.notAdded, expected);
    EXPECT_EQ(result.added, 1);
    ASSERT_EQ(store.recordCount(), 1);
    EXPECT_EQ(catalog::Record(store.row(1)),
              rec({"1", "fine", "999", "", kToday, "", "", "  .  .  "}));
}

TEST(TableImport, ATableIsRefusedWholeWithoutAFilmNameColumn) {
    using tableimport::TableRefusal;
    struct Case {
        std::string bytes;
        TableRefusal refusal;
        std::vector<std::string> names; // the header's names, as the table spells them
    } cases[] = {
        {"Year;Genre;Rating\r\n1979;drama;5\r\n",
         TableRefusal::NoFilmNames,
         {"Year", "Genre", "Rating"}},
        {cp("Год;Жанр\r\n"), TableRefusal::NoFilmNames, {"Год", "Жанр"}},
        {";\r\nA;B\r\n", TableRefusal::NoFilmNames, {}},
        {"", TableRefusal::Empty, {}},
        {kBom, TableRefusal::Empty, {}},
    };
    for (const Case& c : cases) {
        catalog::RecordStore store;
        store.append(rec({"1", "Old"}));
        catalog::ActorList actors;
        const tableimport::Result result = importBytes(c.bytes, store, actors);
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_EQ(result.columnNames, c.names);
        EXPECT_EQ(result.added, 0);
        EXPECT_EQ(store.recordCount(), 1);
    }
}

TEST(TableImport, StopsWhereTheCatalogWouldPass9999Records) {
    catalog::RecordStore store;
    for (int i = 1; i <= catalog::kMaxRecords - 1; ++i)
        store.append(rec({std::to_string(i), "F"}));
    catalog::ActorList actors;
    const tableimport::Result result =
        importBytes("Title\r\nlast\r\n\r\nover\r\nmore\r\n", store, actors);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.stoppedAtLine, 4);
    ASSERT_EQ(store.recordCount(), catalog::kMaxRecords);
    EXPECT_EQ(catalog::Record(store.row(catalog::kMaxRecords)),
              rec({"9999", "last", "1", "", kToday, "", "", "  .  .  "}));
    EXPECT_TRUE(result.notAdded.empty());
}

TEST(TableImport, NamesEveryRowNotAddedAndTheColumnsLeftOut) {
    std::string table = "Title;Disks;Genre\r\n";
    for (int i = 0; i < 12; ++i)
        table += "F;0\r\n";
    table += "ok\r\n";
    catalog::RecordStore store;
    catalog::ActorList actors;
    const tableimport::Result result = importBytes(table, store, actors);
    EXPECT_EQ(result.added, 1);
    ASSERT_EQ(result.notAdded.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(result.notAdded[i],
                  (tableimport::NotAdded{i + 2, tableimport::RowFault::NotADiskCount,
                                         catalog::colKol, "0"}));
    EXPECT_EQ(result.unknownColumns, std::vector<std::string>{"Genre"});
}

// --- The export ------------------------------------------------------------------------

TEST(TableExport, HeaderRowsQuotingFormulasAndEmptyDates) {
    catalog::RecordStore store;
    store.append(rec({"1", "Tom & Jerry; \"<b>\"", "1", "=1+1", "01.02.2020", "two\r\nlines",
                      "-Петя", "  .  .  "}));
    store.append(rec({"2", "'=x", "12", "@me", "01.02.2020", "note ", "", "  .  .05"}));
    const std::string header = "№;Название фильма;Количество дисков;В главной роли;"
                               "Последнее изменение;Примечание;Отдал (кому);Дата\r\n";
    EXPECT_EQ(tableexport::tableText(store, ';'),
              kBom + header +
                  "1;\"Tom & Jerry; \"\"<b>\"\"\";1;'=1+1;01.02.2020;\"two\r\nlines\";'-Петя;\r\n"
                  "2;''=x;12;'@me;01.02.2020;note;;.  .05\r\n");
    EXPECT_EQ(tableexport::tableText(catalog::RecordStore{}, ','),
              kBom + "№,Название фильма,Количество дисков,В главной роли,Последнее изменение,"
                     "Примечание,Отдал (кому),Дата\r\n");
}

TEST(TableExport, NeverWritesOverTheCatalogAndLeavesAnOlderFileWhole) {
    TempDir dir;
    const std::string base = dir.file("base.txt");
    writeFile(base, testsupport::catalogBytes({rec({"1", "A"})}));
    catalog::RecordStore store;
    store.append(rec({"1", "B"}));
    EXPECT_EQ(tableexport::writeTable(base, store, ';', base), tableformat::Refusal::CatalogFile);
    EXPECT_EQ(readFile(base), testsupport::catalogBytes({rec({"1", "A"})}));

    const std::string table = dir.file("old.csv");
    writeFile(table, "old table");
    testsupport::makeReadOnly(table);
    EXPECT_EQ(testsupport::ioErrorCodeOf([&] { tableexport::writeTable(table, store, ';', base); }),
              5);
    EXPECT_EQ(readFile(table), "old table");
    EXPECT_EQ(testsupport::listFolder(dir.path()), "base.txt old.csv");

    const std::string fresh = dir.file("База фильмов.csv");
    EXPECT_EQ(tableexport::writeTable(fresh, store, ';', base), tableformat::Refusal::None);
    EXPECT_EQ(readFile(fresh), tableexport::tableText(store, ';'));
}

// A cell that holds the table's separator is quoted, whichever separator that is; the other
// two are text like any other there.
TEST(TableExport, ACellHoldingTheSeparatorIsQuoted) {
    catalog::RecordStore store;
    store.append(rec({"1", "a;b", "1", "c,d", "01.02.2020", "e\tf", "", "  .  .  "}));
    const struct {
        char separator;
        std::string row;
    } cases[] = {
        {';', "1;\"a;b\";1;c,d;01.02.2020;e\tf;;\r\n"},
        {',', "1,a;b,1,\"c,d\",01.02.2020,e\tf,,\r\n"},
        {'\t', "1\ta;b\t1\tc,d\t01.02.2020\t\"e\tf\"\t\t\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("separator " + std::to_string(int(c.separator)));
        const std::string text = tableexport::tableText(store, c.separator);
        EXPECT_EQ(text.substr(text.find("\r\n") + 2), c.row);
    }
}

// However the name chosen reaches the catalog, the table does not take its place.
TEST(TableExport, NeverWritesOverTheCatalogByAnotherNameOfIt) {
    const struct {
        const char* name;
        std::string (*make)(const TempDir& dir); // the name chosen in the dialog
    } cases[] = {
        {"the path spelt another way", [](const TempDir& dir) { return dir.file("./base.txt"); }},
#ifdef _WIN32
        {"the name in capitals", [](const TempDir& dir) { return dir.file("BASE.TXT"); }},
#else
        {"a symbolic link",
         [](const TempDir& dir) {
             std::filesystem::create_symlink("base.txt", testsupport::fsPath(dir.file("link.csv")));
             return dir.file("link.csv");
         }},
#endif
        {"a second name of the file",
         [](const TempDir& dir) {
             std::filesystem::create_hard_link(testsupport::fsPath(dir.file("base.txt")),
                                               testsupport::fsPath(dir.file("second.csv")));
             return dir.file("second.csv");
         }},
    };
    const std::string catalogFile = testsupport::catalogBytes({rec({"1", "A"})});
    catalog::RecordStore store;
    store.append(rec({"1", "B"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string base = dir.file("base.txt");
        writeFile(base, catalogFile);
        const std::string chosen = c.make(dir);
        const std::string before = testsupport::listFolder(dir.path());
        EXPECT_EQ(tableexport::writeTable(chosen, store, ';', base),
                  tableformat::Refusal::CatalogFile);
        EXPECT_EQ(readFile(base), catalogFile);
        EXPECT_EQ(readFile(chosen), catalogFile);
        EXPECT_EQ(testsupport::listFolder(dir.path()), before);
    }
}

// --- Both ways ---------------------------------------------------------------------------

TEST(TableRoundTrip, AnExportImportedIntoAnEmptyCatalogGivesBackItsFile) {
    std::vector<catalog::Record> records = testsupport::fullWidthRecords(40);
    // What Add writes: a note ends with a space where it has room, an empty date given is
    // the field's blank positions.
    records.push_back(rec({"41", "\"Quoted\"; <b>&amp;", "1", "=cmd|' /C calc'!A0", "01.01.2001",
                           "a; \"b\" <c> & d ", "+7 900", "  .  .  "}));
    records.push_back(
        rec({"42", "'=already", "999", "-", "02.02.2002", "'@x ", "@Вася", "  .  .05"}));
    records.push_back(rec({"43", "Тест", "1", "", "03.03.2003", "", "", " 1. 2.03"}));
    for (char separator : {';', ',', '\t'}) {
        TempDir from, to;
        writeFile(from.file("base.txt"), testsupport::catalogBytes(records));
        catalog::Catalog original;
        testsupport::loadCatalogFile(original, from.file("base.txt"));
        tableexport::writeTable(from.file("table.csv"), original.records, separator,
                                from.file("base.txt"));

        writeFile(to.file("base.txt"), "");
        catalog::Catalog empty;
        testsupport::loadCatalogFile(empty, to.file("base.txt"));
        const std::string table = readFile(from.file("table.csv"));
        const tableimport::Result result = importText(table, empty.records, empty.actors);
        EXPECT_EQ(result.added, static_cast<int>(records.size()));
        EXPECT_EQ(result.notAdded, std::vector<tableimport::NotAdded>{});
        testsupport::rewrite(empty, empty.records.recordCount());
        EXPECT_EQ(readFile(to.file("base.txt")), readFile(from.file("base.txt")))
            << "separator " << int(separator);
    }
}

} // namespace
