// The table text itself: how rows and fields are read from CSV and written to it.

#include "core/csvtable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tempdir.h"

namespace {

using csvtable::TableReader;
using csvtable::TableRow;
using Rows = std::vector<std::vector<std::string>>;

// One CSV text with the rows it must give. The entries of rows and lines run in parallel, so both
// lists have the same length in each case.
struct ReadCase {
    const char* name;
    std::string text;
    char separator;
    Rows rows;
    std::vector<int> lines; // the line each row starts on
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. A failing case is then shown by its name, not as a dump of its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class TableReading : public ::testing::TestWithParam<ReadCase> {};

// Each case goes through a real file, as the import reads it.
TEST_P(TableReading, RowsFieldsAndLines) {
    const ReadCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("table.csv"), c.text);
    const std::string text = testsupport::readFile(dir.file("table.csv"));
    TableReader reader(text, c.separator);
    TableRow row;
    Rows rows;
    std::vector<int> lines;
    // The same row object is filled again on each call, so its fields and line are copied out
    // before the next one.
    while (reader.next(row)) {
        rows.push_back(row.fields);
        lines.push_back(row.line);
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableReading,
    ::testing::Values(
        ReadCase{"semicolons_crlf", "a;b;c\r\n1;2;3\r\n", ';', {{"a", "b", "c"}, {"1", "2", "3"}}, {1, 2}},
        ReadCase{"commas_lf_no_last_break", "a,b\n1,2", ',', {{"a", "b"}, {"1", "2"}}, {1, 2}},
        ReadCase{"tabs_and_lone_cr", "a\tb\r1\t2\r", '\t', {{"a", "b"}, {"1", "2"}}, {1, 2}},
        ReadCase{"other_separators_are_text", "a,b;c\r\n", ';', {{"a,b", "c"}}, {1}},
        ReadCase{"quoted_separator_and_quote", "\"x;y\";\"say \"\"hi\"\"\"\r\n", ';',
                 {{"x;y", "say \"hi\""}}, {1}},
        ReadCase{"line_breaks_inside_quotes", "\"one\r\ntwo\nthree\";z\r\nnext;row\r\n", ';',
                 {{"one\r\ntwo\nthree", "z"}, {"next", "row"}}, {1, 4}},
        ReadCase{"empty_fields_and_trailing_separator", ";;\r\na;\r\n", ';',
                 {{"", "", ""}, {"a", ""}}, {1, 2}},
        ReadCase{"empty_line_is_one_empty_field", "a\r\n\r\nb\r\n", ';', {{"a"}, {""}, {"b"}}, {1, 2, 3}},
        ReadCase{"quote_inside_unquoted_field", "5\" disk;x\r\n", ';', {{"5\" disk", "x"}}, {1}},
        ReadCase{"text_after_closing_quote", "\"ab\"cd;e\r\n", ';', {{"abcd", "e"}}, {1}},
        ReadCase{"quote_left_open", "a;\"open\r\nrest;of\r\nfile", ';', {{"a", "open\r\nrest;of\r\nfile"}}, {1}},
        ReadCase{"nul_bytes_are_text", std::string("a\0b;c\r\n", 7), ';', {{std::string("a\0b", 3), "c"}}, {1}},
        ReadCase{"empty_text", "", ';', {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableReading, AQuoteLeftOpenIsReported) {
    TableReader reader("a;\"open\r\nb\r\n", ';');
    TableRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_TRUE(row.openQuote);
    // The open quote has taken everything up to the end of the text, the second line included, so
    // no row is left.
    EXPECT_FALSE(reader.next(row));

    TableReader closed("a;\"closed\"\r\n", ';');
    // row still carries openQuote from the first reader, so this also checks that next clears the
    // flag.
    ASSERT_TRUE(closed.next(row));
    EXPECT_FALSE(row.openQuote);
}

TEST(TableSeparator, ToldByTheFirstRowOutsideQuotes) {
    struct Case {
        std::string text;
        char separator;
    } cases[] = {
        {"№;Название фильма;Дата\r\n1,2,3,4,5\r\n", ';'}, // later rows do not count
        {"Title,Actors,Notes\r\n", ','},
        {"Title\tNotes\r\n", '\t'},
        {"\"a;b;c\",x,y\r\n", ','}, // quoted separators do not count
        {"Title\r\n", ','},         // one column: any separator reads it
        {"a;b,c\r\n", ';'},         // a tie: the first candidate
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableReader::separatorOf(c.text), c.separator) << c.text;
    // The second argument replaces the default candidates. In the first row "|" occurs twice and
    // ";" once, so "|" wins although it is listed last.
    EXPECT_EQ(TableReader::separatorOf("a|b|c;d", ";,\t|"), '|');
}

TEST(TableWriting, QuotesOnlyWhatMustBeQuoted) {
    std::string out;
    csvtable::appendRow(out, {"plain", "a;b", "say \"hi\"", "two\r\nlines", " lead", "trail ", "", "a,b"}, ';');
    EXPECT_EQ(out, "plain;\"a;b\";\"say \"\"hi\"\"\";\"two\r\nlines\";\" lead\";\"trail \";;a,b\r\n");
    // appendRow adds to the end of the string it is given, so the first row has to go before the
    // next comparison.
    out.clear();
    csvtable::appendRow(out, {"a;b", "a,b"}, ',');
    EXPECT_EQ(out, "a;b,\"a,b\"\r\n");
}

TEST(TableWriting, EveryRowWrittenReadsBackAsItWas) {
    // These are fields that plain joining would spoil: bare quotes, breaks, a lone space, a NUL
    // byte (given with its length, or the string would end before it), and a row whose only field
    // is empty.
    const Rows rows = {{"", "", ""},
                       {""},
                       {"\"", "\"\"", ";", "\r", "\n", "\r\n", " ", "x\ry"},
                       {std::string("\0", 1), "end"}};
    for (char separator : {';', ',', '\t'}) {
        std::string text;
        // All rows go into one text, so a field that is quoted wrongly would also shift the rows
        // after it.
        for (const auto& row : rows)
            csvtable::appendRow(text, {row.begin(), row.end()}, separator);
        TableReader reader(text, separator);
        TableRow row;
        Rows back;
        while (reader.next(row))
            back.push_back(row.fields);
        EXPECT_EQ(back, rows) << "separator " << int(separator);
    }
}

} // namespace
