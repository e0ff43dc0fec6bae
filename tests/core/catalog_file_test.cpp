// The catalog file on disk: the bytes a rewrite writes, and what loading makes of files
// written by this program, by hand, or by other tools.

#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "platform/cp1251.h"
#include "platform/files.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using catalog::Record;
using testsupport::unkeptAt;
using testsupport::unreadableFrom;
using UnkeptKind = catalog::RecordStore::Unkept::Kind;
using testsupport::listFolder;
using testsupport::readFile;
using testsupport::recordOf;
using testsupport::TempDir;
using testsupport::writeFile;

std::string spaces(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// A record with every field set, so that each position of its line is checked.
Record film(const std::string& num, const std::string& name) {
    return recordOf({num, name, "1", "Actor", "01.01.2024", "note", "given to", "02.02.24"});
}

// Loads the bytes as a catalog file and returns the records, rows 1 to N.
std::vector<Record> loadBytes(const std::string& bytes) {
    TempDir dir;
    writeFile(dir.file("base.txt"), bytes);
    catalog::Catalog c;
    testsupport::loadCatalogFile(c, dir.file("base.txt"));
    EXPECT_EQ(c.CurRow, c.records.recordCount() + 1);
    std::vector<Record> records;
    for (int r = 1; r <= c.records.recordCount(); ++r)
        records.push_back(c.records.row(r));
    return records;
}

TEST(CatalogFile, WorkedExampleIsWrittenByteForByteAndReadBackTrimmed) {
    TempDir dir;
    catalog::Catalog c;
    c.BasePath = dir.file("base.txt");
    c.records.append(
        recordOf({"1", "Test film", "2", "", "21.12.2024", "boxed set ", "", "  .  .  "}));
    testsupport::rewrite(c, 1);

    const std::string expected = spaces(3) + "1" + spaces(26) + "Test film" + spaces(2) + "2" +
                                 spaces(35) + "21.12.2024" + spaces(40) + "boxed set " +
                                 spaces(20) + "  .  .  " + "\r\n";
    ASSERT_EQ(expected.size(), 167u);
    EXPECT_EQ(readFile(c.BasePath), expected);
    EXPECT_EQ(listFolder(dir.path()), "base.txt");

    const Record readBack{"1", "Test film", "2", "", "21.12.2024", "boxed set", "", ".  ."};
    EXPECT_EQ(loadBytes(expected), std::vector<Record>{readBack});
}

TEST(CatalogFile, FullCatalogOfCyrillicRecordsRoundTripsExactly) {
    TempDir dir;
    const auto records = testsupport::fullWidthRecords(catalog::kMaxRecords);
    catalog::Catalog c;
    c.BasePath = dir.file("base.txt");
    for (const auto& r : records)
        c.records.append(r);
    testsupport::rewrite(c, c.records.recordCount());

    const std::string bytes = readFile(c.BasePath);
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(catalog::kMaxRecords) * 167);
    EXPECT_TRUE(bytes == testsupport::catalogBytes(records));
    EXPECT_TRUE(loadBytes(bytes) == records);
}

TEST(CatalogFile, EmptyCatalogIsAnEmptyFile) {
    TempDir dir;
    catalog::Catalog c;
    c.BasePath = dir.file("base.txt");
    c.createEmptyFile();
    EXPECT_EQ(readFile(c.BasePath), "");

    // Deleting the only record leaves zero bytes, which load as no records.
    c.records.append(recordOf({"1", "Only"}));
    testsupport::rewrite(c, 1);
    c.records.remove(1);
    testsupport::rewrite(c, c.records.recordCount());
    EXPECT_EQ(readFile(c.BasePath), "");
    EXPECT_EQ(listFolder(dir.path()), "base.txt");

    catalog::Catalog loaded;
    testsupport::loadCatalogFile(loaded, c.BasePath);
    EXPECT_EQ(loaded.records.rowCount(), 2);
    EXPECT_EQ(loaded.CurRow, 1);
}

TEST(CatalogFile, RewriteReplacesALongerFileWhole) {
    TempDir dir;
    const std::string path = dir.file("base.txt");
    writeFile(path, testsupport::catalogBytes(testsupport::fullWidthRecords(500)));
    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    while (c.records.recordCount() > 2)
        c.records.remove(1);
    testsupport::rewrite(c, c.records.recordCount());
    EXPECT_EQ(readFile(path), testsupport::catalogBytes({c.records.row(1), c.records.row(2)}));
}

TEST(CatalogFile, RewriteRemovesTemporaryFilesOfAnInterruptedOne) {
    // What a rewrite killed half-way leaves behind goes with the next rewrite; files that
    // only look similar stay.
    TempDir dir;
    const std::string path = dir.file("base.txt");
    writeFile(path, testsupport::catalogBytes(testsupport::fullWidthRecords(3)));
    writeFile(dir.file(".base.txt.k3x9a0zq.tmp"), "half a catalog");
    for (const char* kept : {".base.txt.SHORT.tmp", ".other.txt.k3x9a0zq.tmp", "base.txt.tmp",
                             ".base.txt.k3x9a0zq.tmp.keep", "notes.tmp"})
        writeFile(dir.file(kept), "mine");
    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    testsupport::rewrite(c, c.records.recordCount());
    EXPECT_EQ(listFolder(dir.path()), ".base.txt.SHORT.tmp .base.txt.k3x9a0zq.tmp.keep "
                                      ".other.txt.k3x9a0zq.tmp base.txt base.txt.tmp notes.tmp");
    EXPECT_EQ(readFile(path), testsupport::catalogBytes(testsupport::fullWidthRecords(3)));
}

// --- Where the file is ----------------------------------------------------------------------

#ifndef _WIN32 // Windows paths: file_layer_windows_test
TEST(CatalogFile, LivesBesideTheProgram) {
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const std::string self = exe;
    EXPECT_EQ(platform::executableFolder(), self.substr(0, self.rfind('/')));

    const struct {
        const char* folder;
        const char* path;
    } cases[] = {{"/opt/brelvo", "/opt/brelvo/base.txt"},
                 {"/opt/brelvo/", "/opt/brelvo/base.txt"},
                 {"/", "/base.txt"},
                 {"", "base.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(platform::joinPath(c.folder, catalog::kCatalogFileName), c.path);
    }
}
#endif

TEST(CatalogFile, FolderNameWithSpacesAndCyrillicLetters) {
    TempDir dir;
    const std::string folder = dir.file("Мои фильмы"); // a UTF-8 file name
    testsupport::makeFolder(folder);
    catalog::Catalog c;
    c.BasePath = platform::joinPath(folder, catalog::kCatalogFileName);
    c.records.append(film("1", "First"));
    testsupport::rewrite(c, 1);
    EXPECT_EQ(listFolder(folder), "base.txt");
    catalog::Catalog loaded;
    testsupport::loadCatalogFile(loaded, c.BasePath);
    EXPECT_EQ(loaded.records.row(1), film("1", "First"));
}

// --- What loading makes of a file ---------------------------------------------------------

const Record kFirst = film("1", "First");
const Record kSecond = film("2", "Second");
const std::string kFirstLine = catalog::catalogLine(kFirst);
const std::string kSecondLine = catalog::catalogLine(kSecond);

// A line of eight raw fields, each left-aligned in its width: for cases where the
// position of a text inside its field must not matter.
std::string rawFields(const std::vector<std::string>& fields) {
    std::string line;
    for (int c = 0; c < catalog::kColumnCount; ++c) {
        std::string f =
            c < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(c)] : "";
        f.resize(static_cast<std::size_t>(catalog::kFieldWidths[c]), ' ');
        line += f;
    }
    return line;
}

struct FileCase {
    const char* name;
    std::string bytes;
    std::vector<Record> records;
};
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class Loading : public ::testing::TestWithParam<FileCase> {};

TEST_P(Loading, GivesTheRecordsOfTheFile) {
    EXPECT_EQ(loadBytes(GetParam().bytes), GetParam().records);
}

const std::string kNul(1, '\0');
// Ё is 0xA8, « 0xAB, ° 0xB0: after a capital each makes a UTF-8 letter of two bytes.
const Record kLooksUtf8 = recordOf({"1", "\xC5\xA8 \xD7\xA8", "1", "\xD0\xB0", "01.01.2024",
                                    "\xC2\xAB note", "", ""});
const std::string kLooksUtf8Line = catalog::catalogLine(kLooksUtf8);
const std::string kByteOrderMark = "\xEF\xBB\xBF";
const Record kCyrillic = testsupport::fullWidthRecord(1);
const std::string kCyrillicLine = catalog::catalogLine(kCyrillic);
const std::string kCyrillicLine2 = catalog::catalogLine(testsupport::fullWidthRecord(2));

// Windows-1251 bytes as UTF-16 text, little- or big-endian, without a byte-order mark.
std::string utf16(const std::string& cp1251, bool bigEndian) {
    std::string out;
    for (const char b : cp1251) {
        const char32_t ch = codepage::charOfCp1251(static_cast<unsigned char>(b));
        const char low = static_cast<char>(ch & 0xFF), high = static_cast<char>(ch >> 8);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

Record numbered(Record r, const std::string& num) {
    r.Num = num;
    return r;
}
const Record kMarkNumbered = numbered(kCyrillic, "\xEF\xBB\xBF" "1");
const Record kUtf16MarkNumbered = numbered(kCyrillic, "\xFF\xFE 1");

const FileCase kFileCases[] = {
    {"CrLfLines", kFirstLine + "\r\n" + kSecondLine + "\r\n", {kFirst, kSecond}},
    {"LfLines", kFirstLine + "\n" + kSecondLine + "\n", {kFirst, kSecond}},
    {"MixedLineBreaks", kFirstLine + "\n" + kSecondLine + "\r\n", {kFirst, kSecond}},
    {"LastLineWithoutBreak", kFirstLine + "\r\n" + kSecondLine, {kFirst, kSecond}},
    {"EmptyFile", "", {}},
    {"CtrlZAfterLastBreakEndsTheCatalog", kFirstLine + "\r\n\x1A" + kSecondLine + "\r\n", {kFirst}},
    {"CtrlZAsLastByte", kFirstLine + "\r\n\x1A", {kFirst}},
    {"CtrlZAtStartOfFile", "\x1A" + kFirstLine, {}},
    {"CtrlZAfterLeadingSpaceIsNoEnd", " \x1A" + kFirstLine.substr(2), {kFirst}},
    {"CtrlZInsideALineIsKept",
     catalog::catalogLine(film("3", "Ctrl\x1AZ")) + "\r\n" + kSecondLine,
     {film("3", "Ctrl\x1AZ"), kSecond}},
    // A CR alone ends a line too (old Macintosh files): read otherwise, the whole file
    // would be one record, and the next rewrite would lose all the others.
    {"CrAloneEndsTheLine", kFirstLine + "\r" + kSecondLine + "\r", {kFirst, kSecond}},
    {"CrLinesEndedByCtrlZ", kFirstLine + "\r\x1A" + kSecondLine + "\r", {kFirst}},
    // The first LF decides how lines end: in a file of CR lines, an LF after the end mark
    // (padding) is no sign of CR LF lines.
    {"CrLinesEndedByCtrlZAndCrLf", kFirstLine + "\r" + kSecondLine + "\r\x1A\r\n",
     {kFirst, kSecond}},
    {"LfLinesWithACrLfLine", kFirstLine + "\n" + kSecondLine + "\r\n" + kFirstLine,
     {kFirst, kSecond, kFirst}},
    {"LongerThan165RestIgnored", kFirstLine + "EXTRA TEXT\r\n" + kSecondLine, {kFirst, kSecond}},
    {"LineOf200KbAssembledWhole",
     kFirstLine + std::string(200 * 1024, 'x') + "\r\n" + kSecondLine + "\r\n",
     {kFirst, kSecond}},
    {"ShortLineOnlyNumber", "  12\r\n", {recordOf({"12"})}},
    {"ShortLineEndsInName", "   7" + spaces(30) + "Short\r\n", {recordOf({"7", "Short"})}},
    {"ShortLineEndsInsideAField", "   7" + spaces(31) + "Film 3", {recordOf({"7", "Film", "3"})}},
    {"BlankLinesCarryNoRecord",
     "\r\n" + kFirstLine + "\r\n\r\n\r\n \t\x01\x1F \r\n" + spaces(165) + "\r\n" + kNul +
         " \x1A\r\n" + std::string(100000, ' ') + "\r\n" + kSecondLine + "\r\n\r\n",
     {kFirst, kSecond}},
    // Nothing in the positions of the fields: no record, whatever follows position 165.
    {"BlankFieldsWithTextPast165", spaces(165) + "junk\r\n" + kFirstLine, {kFirst}},
    // Octal escapes: \240 is byte 160, \177 byte 127 (both kept), \032 byte 26 (trimmed).
    {"FieldsTrimmedOfBytes0To32",
     rawFields({"\t9\x01", "\x01\x02 Two  words\t\x1F", kNul + "5" + kNul, "\240Actor\240",
                "\177date\177", " note ", "\032who", "  .  .  "}) +
         "\r\n",
     {recordOf({"9", "Two  words", "5", "\240Actor\240", "\177date\177", "note", "who", ".  ."})}},
    // Windows-1251 whose letters beyond ASCII are capitals followed by marks ("ЕЁ", "В«")
    // is also valid UTF-8; its lines of 165 bytes say which it is, as lines of 165
    // characters say so of the same saved in UTF-8.
    {"Windows1251ThatIsAlsoValidUtf8", kLooksUtf8Line + "\r\n" + kSecondLine + "\r\n",
     {kLooksUtf8, kSecond}},
    {"TheSameSavedAsUtf8", codepage::fromCp1251(kLooksUtf8Line + "\r\n" + kSecondLine),
     {kLooksUtf8, kSecond}},
    // NUL bytes by an LF make no UTF-16 text of a catalog whose other bytes are not NUL.
    {"NulBytesBeforeTheFirstLf", kFirstLine + kNul + kNul + "\n" + kSecondLine, {kFirst, kSecond}},
    // Bytes of the byte-order marks that begin a record's number are no mark.
    {"ANumberThatLooksLikeAUtf8Mark", "\xEF\xBB\xBF" + kCyrillicLine.substr(3), {kMarkNumbered}},
    {"ANumberThatLooksLikeAUtf16Mark", "\xFF\xFE" + kCyrillicLine.substr(2) + "\r\n" + kFirstLine,
     {kUtf16MarkNumbered, kFirst}},
    // A short line tells neither; the first line that does decides for the file.
    {"AShortUtf8LineBeforeAFullOne",
     codepage::fromCp1251("   7" + spaces(30) + "\xC5\xA8\r\n" + kLooksUtf8Line),
     {recordOf({"7", "\xC5\xA8"}), kLooksUtf8}},
    {"CyrillicBytesUnchanged",
     catalog::catalogLine(recordOf(
         {"1", "\xC4\xEE\xEC", "3", "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2", "21.12.2024",
          "\xEF\xF0\xE8\xEC\xE5\xF7\xE0\xED\xE8\xE5 \x98\xFF", "\xC0\xED\xED\xE0", "01.02.03"})),
     {recordOf({"1", "\xC4\xEE\xEC", "3", "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2", "21.12.2024",
                "\xEF\xF0\xE8\xEC\xE5\xF7\xE0\xED\xE8\xE5 \x98\xFF", "\xC0\xED\xED\xE0",
                "01.02.03"})}},
};

INSTANTIATE_TEST_SUITE_P(Files, Loading, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Files that hold more than their records --------------------------------------------

// Record 1 of a CR LF catalog whose name holds a CR (or an LF) where a letter was: the
// line is still 165 bytes, each field in its place.
Record brokenName(char brk) {
    return recordOf({"1", std::string("\xC0\xEB\xFC") + brk + "\xF4\xE0", "1",
                     "\xCF\xE5\xF2\xFF", "01.01.2024", "\xE7\xE0\xEC\xE5\xF2\xEA\xE0"});
}
std::string lineWith(const Record& r) {
    Record placeholder = r;
    placeholder.Name[3] = 'x';
    std::string line = catalog::catalogLine(placeholder);
    line[line.find("x\xF4")] = r.Name[3];
    return line;
}
const Record kBrokenNameRecord = brokenName('\r'); // Аль\rфа, Петя, заметка
const Record kBrokenNameLfRecord = brokenName('\n');
const std::string kBrokenName = lineWith(kBrokenNameRecord);
const std::string kBrokenNameLf = lineWith(kBrokenNameLfRecord);

// A file whose text a rewrite from memory would lose: it loads what it shows, and then
// refuses every rewrite, with the place named, until the program is started again.
struct UnkeptCase {
    const char* name;
    std::string bytes;
    std::vector<Record> records;
    catalog::Refusal refusal; // none when the file may be rewritten
};
void PrintTo(const UnkeptCase& c, std::ostream* os) {
    *os << c.name;
}

class MoreThanTheRecords : public ::testing::TestWithParam<UnkeptCase> {};

TEST_P(MoreThanTheRecords, IsShownAndKeptOrTheRewriteIsRefused) {
    const UnkeptCase& uc = GetParam();
    TempDir dir;
    const std::string path = dir.file("base.txt");
    writeFile(path, uc.bytes);
    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    std::vector<Record> shown;
    for (int r = 1; r <= c.records.recordCount(); ++r)
        shown.push_back(c.records.row(r));
    EXPECT_EQ(shown, uc.records);
    ASSERT_TRUE(c.complete());

    c.records.append(kSecond);
    if (!uc.refusal) {
        EXPECT_EQ(c.whyNotWritable(), catalog::Refusal{});
        testsupport::rewrite(c, c.records.recordCount());
        std::vector<Record> written = uc.records;
        written.push_back(kSecond);
        EXPECT_EQ(readFile(path), testsupport::catalogBytes(written));
        return;
    }
    EXPECT_EQ(c.whyNotWritable(), uc.refusal);
    try {
        testsupport::rewrite(c, c.records.recordCount());
        ADD_FAILURE() << "the rewrite was not refused";
    } catch (const testsupport::Refused& e) {
        EXPECT_EQ(e.refusal, uc.refusal);
    }
    EXPECT_EQ(readFile(path), uc.bytes);
    EXPECT_EQ(listFolder(dir.path()), "base.txt");
}

const UnkeptCase kUnkeptCases[] = {
    // A byte 26 at a line's start ends the catalog; text after it is not shown, so a
    // rewrite would drop it.
    {"TextAfterTheEndMark",
     kFirstLine + "\r\n\x1A" + kSecondLine + "\r\n" + kFirstLine + "\r\n",
     {kFirst},
     unkeptAt(UnkeptKind::TextAfterEnd, 2)},
    {"TextAfterAMarkInTheFirstLine", "\x1A" + kSecondLine, {}, unkeptAt(UnkeptKind::TextAfterEnd, 1)},
    {"TextAfterAMarkAfterCrLines", kFirstLine + "\r" + kFirstLine + "\r\x1A\x1A" + "x", {kFirst, kFirst},
     unkeptAt(UnkeptKind::TextAfterEnd, 3)},
    // Blank text after the mark holds nothing to lose.
    {"OnlyTheMarkAtTheEnd", kFirstLine + "\r\n\x1A", {kFirst}, {}},
    {"BlankTextAfterTheMark",
     kFirstLine + "\r\n\x1A\r\n  \t" + kNul + kNul + "\x1A\x1A\x1A", {kFirst}, {}},
    // What stands past position 165 is not read: spaces may go, anything else may not.
    {"TextPast165", kFirstLine + "\r\n" + kSecondLine + "EXTRA TEXT\r\n", {kFirst, kSecond},
     unkeptAt(UnkeptKind::LongLine, 2)},
    {"TextPast165OnALineOfBlankFields", spaces(165) + "junk\r\n" + kFirstLine, {kFirst},
     unkeptAt(UnkeptKind::LongLine, 1)},
    {"ATabPast165", kFirstLine + "   \t\r\n", {kFirst}, unkeptAt(UnkeptKind::LongLine, 1)},
    {"SpacesPast165", kFirstLine + spaces(40) + "\r\n" + kSecondLine, {kFirst, kSecond}, {}},
    // In a file whose lines end in CR LF (or LF), a CR or LF alone is part of its line: a
    // field with a line break of its own, as another tool wrote it. The line is shown as
    // one record, and no rewrite may split it or drop the break.
    {"ACrInsideAFieldOfCrLfLines", kBrokenName + "\r\n" + kSecondLine + "\r\n",
     {kBrokenNameRecord, kSecond}, unkeptAt(UnkeptKind::LineBreakInside, 1)},
    {"AnLfInsideAFieldOfCrLfLines", kSecondLine + "\r\n" + kBrokenNameLf + "\r\n",
     {kSecond, kBrokenNameLfRecord}, unkeptAt(UnkeptKind::LineBreakInside, 2)},
    {"ACrInsideAFieldOfLfLines", kFirstLine + "\n" + kBrokenName + "\n",
     {kFirst, kBrokenNameRecord}, unkeptAt(UnkeptKind::LineBreakInside, 2)},
    {"ACrInsideAShortLineOfCrLfLines", "   4" + spaces(20) + "Cr\rInside\r\n" + kSecondLine,
     {recordOf({"4", "Cr\rInside"}), kSecond}, unkeptAt(UnkeptKind::LineBreakInside, 1)},
    {"ACrBeforeTheCrLf", kFirstLine + "\r\r\n" + kSecondLine, {kFirst, kSecond}, unkeptAt(UnkeptKind::LineBreakInside, 1)},
    // A file in an encoding not read is shown up to the line where it stops making sense
    // in the encoding of the lines before it.
    {"AByteOrderMarkBeforeWindows1251", kByteOrderMark + kFirstLine + "\r\n" + kCyrillicLine +
                                            "\r\n" + kSecondLine + "\r\n",
     {kFirst}, unreadableFrom(2)},
    {"Windows1251ThenUtf8",
     kCyrillicLine + "\r\n" + codepage::fromCp1251(kCyrillicLine2) + "\r\n" + kCyrillicLine,
     {kCyrillic}, unreadableFrom(2)},
    {"Utf8ThenWindows1251",
     codepage::fromCp1251(kSecondLine + "\n" + kCyrillicLine + "\n") + kCyrillicLine2 + "\n",
     {kSecond, kCyrillic}, unreadableFrom(3)},
    {"Windows1251ThatIsValidUtf8ThenUtf8",
     kLooksUtf8Line + "\r\n" + codepage::fromCp1251(kLooksUtf8Line) + "\r\n", {kLooksUtf8},
     unreadableFrom(2)},
    {"Utf16LittleEndian", "\xFF\xFE" + utf16(kFirstLine + "\r\n" + kCyrillicLine, false), {},
     unreadableFrom(1)},
    {"Utf16BigEndian", "\xFE\xFF" + utf16(kCyrillicLine + "\r\n" + kFirstLine, true), {},
     unreadableFrom(1)},
    {"Utf16WithoutAMark", utf16(kFirstLine + "\r\n" + kSecondLine + "\r\n", false), {},
     unreadableFrom(1)},
    // Files of one kind of line end throughout are read as they always were.
    {"CrLines", kFirstLine + "\r" + kSecondLine + "\r", {kFirst, kSecond}, {}},
    {"LfLines", kFirstLine + "\n" + kSecondLine + "\n", {kFirst, kSecond}, {}},
    {"CrLinesEndedByCtrlZAndCrLf", kFirstLine + "\r" + kSecondLine + "\r\x1A\r\n",
     {kFirst, kSecond}, {}},
};

INSTANTIATE_TEST_SUITE_P(Files, MoreThanTheRecords, ::testing::ValuesIn(kUnkeptCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A catalog saved as UTF-8 by another editor ---------------------------------------

TEST(Utf8Catalog, IsReadByCharactersAndWrittenBackInWindows1251) {
    // Full-width Cyrillic records: each line is 165 characters, but some 300 bytes, in UTF-8.
    const auto records = testsupport::fullWidthRecords(20);
    const std::string cp1251 = testsupport::catalogBytes(records);
    const std::string utf8 = codepage::fromCp1251(cp1251);
    ASSERT_GT(utf8.size(), cp1251.size() + 20 * 100);
    for (const bool mark : {false, true}) {
        SCOPED_TRACE(mark ? "with a byte-order mark" : "without a byte-order mark");
        TempDir dir;
        const std::string path = dir.file("base.txt");
        writeFile(path, (mark ? kByteOrderMark : "") + utf8);
        catalog::Catalog c;
        testsupport::loadCatalogFile(c, path);
        ASSERT_EQ(c.records.recordCount(), 20);
        for (int r = 1; r <= 20; ++r)
            ASSERT_EQ(Record(c.records.row(r)), records[static_cast<std::size_t>(r) - 1]) << r;
        EXPECT_EQ(c.whyNotWritable(), catalog::Refusal{});
        c.records.remove(20);
        testsupport::rewrite(c, c.records.recordCount());
        EXPECT_TRUE(readFile(path) == testsupport::catalogBytes({records.begin(), records.end() - 1}))
            << "not the catalog in Windows-1251";
    }
}

TEST(Utf8Catalog, AByteOrderMarkBeforeLatinTextIsNoPartOfTheFirstRecord) {
    EXPECT_EQ(loadBytes(kByteOrderMark + kFirstLine + "\r\n" + kSecondLine),
              (std::vector<Record>{kFirst, kSecond}));
}

TEST(Utf8Catalog, ACharacterWindows1251LacksRefusesTheRewriteNamingRecordAndField) {
    // "Amélie" and "Øresund": letters the code page has no byte for.
    const std::string first = codepage::fromCp1251(kFirstLine);
    const std::string name = "Am\xC3\xA9lie"; // 6 characters, 7 bytes
    const std::string second = "   2" + spaces(29) + name + codepage::fromCp1251(kSecondLine.substr(39));
    const std::string actor = "\xC3\x98resund";
    const std::string third = codepage::fromCp1251(kSecondLine.substr(0, 42)) + spaces(28) + actor +
                              codepage::fromCp1251(kSecondLine.substr(77));
    using Unkept = catalog::RecordStore::Unkept;
    for (const auto& [lines, place] :
         {std::pair{first + "\r\n" + second + "\r\n" + third + "\r\n",
                    Unkept{Unkept::Kind::ForeignCharacter, 2, 2, catalog::colName}},
          std::pair{first + "\r\n\r\n" + third + "\r\n" + second,
                    Unkept{Unkept::Kind::ForeignCharacter, 3, 2, catalog::colRol}}}) {
        SCOPED_TRACE(place.line);
        TempDir dir;
        const std::string path = dir.file("base.txt");
        writeFile(path, lines);
        catalog::Catalog c;
        testsupport::loadCatalogFile(c, path);
        ASSERT_EQ(c.records.recordCount(), 3);
        EXPECT_EQ(Record(c.records.row(1)), kFirst);
        EXPECT_EQ(c.whyNotWritable(), (catalog::Refusal{catalog::Refusal::Kind::Unkept, place}));
        EXPECT_THROW(testsupport::rewrite(c, 3), testsupport::Refused);
        EXPECT_EQ(readFile(path), lines);
        EXPECT_EQ(listFolder(dir.path()), "base.txt");
    }
}

TEST(Utf8Catalog, Windows1251TextThatIsNoUtf8StaysAsItIs) {
    // Bytes that are valid UTF-8 only by chance do not make a file UTF-8 unless all are.
    const Record cyrillic = film("1", "\xD1\xEE\xEB\xFF\xF0\xE8\xF1"); // Солярис
    const Record marks = film("2", "\xAB\xC6\xA8\xBB \xB9 5");            // «ЖЁ» № 5
    const std::string bytes = catalog::catalogLine(cyrillic) + "\r\n" + catalog::catalogLine(marks);
    EXPECT_EQ(loadBytes(bytes), (std::vector<Record>{cyrillic, marks}));
}

TEST(Utf8Catalog, Windows1251TextThatIsAlsoValidUtf8IsWrittenAndReadsBackAsWritten) {
    // Capitals followed by marks of the upper half: each pair is also a UTF-8 letter. Such
    // a catalog is saved like any other and reads back with the same letters.
    {
        SCOPED_TRACE("a name typed into an empty catalog");
        TempDir dir;
        catalog::Catalog c;
        c.BasePath = dir.file("base.txt");
        ASSERT_TRUE(c.createEmptyFile());
        c.records.append(film("1", "\xC5\xA8")); // ЕЁ
        testsupport::rewrite(c, 1);
        EXPECT_EQ(readFile(c.BasePath), catalog::catalogLine(film("1", "\xC5\xA8")) + "\r\n");
        EXPECT_EQ(loadBytes(readFile(c.BasePath)), (std::vector<Record>{film("1", "\xC5\xA8")}));
    }
    {
        SCOPED_TRACE("the only record of other letters deleted");
        const Record latin = recordOf({"1", "Solaris", "1", "", "", "\xC2\xAB remastered"});
        const Record russian = film("2", "\xD1\xEE\xEB\xFF\xF0\xE8\xF1"); // Солярис
        TempDir dir;
        const std::string path = dir.file("base.txt");
        writeFile(path, testsupport::catalogBytes({latin, russian, kSecond}));
        catalog::Catalog c;
        testsupport::loadCatalogFile(c, path);
        c.records.remove(2);
        EXPECT_EQ(c.whyNotWritable(), catalog::Refusal{});
        testsupport::rewrite(c, c.records.recordCount());
        EXPECT_EQ(readFile(path), testsupport::catalogBytes({latin, kSecond}));
        EXPECT_EQ(loadBytes(readFile(path)), (std::vector<Record>{latin, kSecond}));
    }
}

// Files are read in pieces; a line, its CR LF, or a byte 26 that falls across the edge of
// a piece must read as if it did not. Moving a long first line's end over a range of
// offsets around the likely piece sizes puts every part of the next lines on that edge.
TEST(LoadingInPieces, LinesAcrossReadBoundariesReadWhole) {
    for (std::size_t edge : {4096u, 65536u}) {
        for (std::size_t end = edge - 340; end <= edge + 2; ++end) {
            SCOPED_TRACE("first line ends at " + std::to_string(end));
            const std::string first = kFirstLine + std::string(end - kFirstLine.size(), 'x');
            // Each kind of line end: CR LF, LF (with a CR LF among them), a CR alone.
            const std::string crLf =
                first + "\r\n" + kSecondLine + "\r\n" + kFirstLine + "\r\n\x1A" + kSecondLine;
            ASSERT_EQ(loadBytes(crLf), (std::vector<Record>{kFirst, kSecond, kFirst}));
            const std::string lf =
                first + "\n" + kSecondLine + "\r\n" + kFirstLine + "\n\x1A" + kSecondLine;
            ASSERT_EQ(loadBytes(lf), (std::vector<Record>{kFirst, kSecond, kFirst}));
            const std::string crOnly =
                first + "\r" + kSecondLine + "\r" + kFirstLine + "\r\x1A" + kSecondLine;
            ASSERT_EQ(loadBytes(crOnly), (std::vector<Record>{kFirst, kSecond, kFirst}));
        }
    }
}

#ifndef _WIN32 // permission bits
// --- What a rewrite keeps of the file it replaces -----------------------------------------

TEST(CatalogFile, ARewriteWritesEveryLoadedLineInItsOwnForm) {
    // Lines this program wrote are copied as they stand; any other line is written again
    // from its fields, so that the file holds nothing but written forms afterwards.
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"as written", kFirstLine},
        {"fields left-aligned", rawFields({"2", "Left", "1", "Actor"})},
        {"a tab before a field", "   3\t" + kFirstLine.substr(5)},
        {"spaces past position 165", kSecondLine + "   "},
        {"short", "   5" + spaces(30) + "Short"},
        {"a control byte inside the padding", "   6" + spaces(10) + "\x01" + kFirstLine.substr(15)},
        {"an empty field of NUL bytes", kFirstLine.substr(0, 42) + std::string(35, '\0') +
                                             kFirstLine.substr(77)},
    };
    std::string file, expected;
    for (const auto& c : cases) {
        file += c.line + "\n";
        expected += catalog::catalogLine(catalog::readCatalogLine(c.line)) + "\r\n";
    }
    TempDir dir;
    writeFile(dir.file("base.txt"), file);
    catalog::Catalog cat;
    testsupport::loadCatalogFile(cat, dir.file("base.txt"));
    ASSERT_EQ(cat.records.recordCount(), 7);
    testsupport::rewrite(cat, 7);
    EXPECT_EQ(readFile(dir.file("base.txt")), expected);

    // Removing the first record renumbers the others, copied or written again alike.
    cat.records.remove(1);
    testsupport::rewrite(cat, 6);
    std::string renumbered;
    for (int r = 1; r <= 6; ++r) {
        Record record = catalog::readCatalogLine(cases[r].line);
        record.Num = std::to_string(r);
        renumbered += catalog::catalogLine(record) + "\r\n";
    }
    EXPECT_EQ(readFile(dir.file("base.txt")), renumbered);
}

TEST(CatalogFile, RewriteKeepsThePermissionBits) {
    for (mode_t mode : {0640, 0600, 0604, 0660, 0666, 0644}) {
        SCOPED_TRACE(std::to_string(mode));
        TempDir dir;
        const std::string path = dir.file("base.txt");
        writeFile(path, kFirstLine + "\r\n");
        ::chmod(path.c_str(), mode);
        catalog::Catalog c;
        testsupport::loadCatalogFile(c, path);
        c.records.append(kSecond);
        testsupport::rewrite(c, c.records.recordCount());
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(readFile(path), kFirstLine + "\r\n" + kSecondLine + "\r\n");
    }
}

TEST(CatalogFile, NewFileTakesTheUsersUmask) {
    const mode_t saved = ::umask(027);
    TempDir dir;
    catalog::Catalog c;
    c.BasePath = dir.file("base.txt");
    c.createEmptyFile();
    struct stat st {};
    ::stat(c.BasePath.c_str(), &st);
    ::umask(saved);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
#endif

} // namespace
