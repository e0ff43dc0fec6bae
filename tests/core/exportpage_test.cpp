// The HTML page of the film list: its exact bytes, and how writing it behaves on disk.

#include "core/exportpage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/catalog.h"
#include "platform/errors.h"
#include "tempdir.h"

namespace {

using testsupport::listFolder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The fixed lines of the page, spelled out in Windows-1251 bytes here rather than made by
// the code under test.
const std::string kHead = "<html>\r\n"
                          "<head>\r\n"
                          // <title>База фильмов</title>
                          "<title>\xC1\xE0\xE7\xE0 \xF4\xE8\xEB\xFC\xEC\xEE\xE2</title>\r\n"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=windows-1251\">\r\n"
                          "</head>\r\n"
                          "<body>\r\n"
                          "<div align=\"center\">\r\n"
                          // "  <h3>На данный момент в базе содержатся следующие фильмы:</h3>"
                          "  <h3>\xCD\xE0 \xE4\xE0\xED\xED\xFB\xE9 \xEC\xEE\xEC\xE5\xED\xF2 "
                          "\xE2 \xE1\xE0\xE7\xE5 \xF1\xEE\xE4\xE5\xF0\xE6\xE0\xF2\xF1\xFF "
                          "\xF1\xEB\xE5\xE4\xF3\xFE\xF9\xE8\xE5 \xF4\xE8\xEB\xFC\xEC\xFB:</h3>\r\n"
                          "</div>\r\n"
                          "<blockquote>\r\n";

std::string tail(const std::string& date) {
    return "<div align=\"right\">\r\n" + date +
           "\r\n</div>\r\n</blockquote>\r\n</body>\r\n</html>\r\n";
}

const std::string kMoonBeacon = "\xCB\xF3\xED\xED\xFB\xE9 \xEC\xE0\xFF\xEA"; // Лунный маяк
const std::string kRiverHouse = "\xC4\xEE\xEC \xF3 \xF0\xE5\xEA\xE8";        // Дом у реки

catalog::RecordStore storeOf(const std::vector<std::pair<std::string, std::string>>& films) {
    catalog::RecordStore store;
    for (const auto& [num, name] : films) {
        catalog::Record record;
        record.Num = num;
        record.Name = name;
        // The other fields must not reach the page.
        record.Kol = "3";
        record.Rol = "Actor";
        record.Date = "01.01.2001";
        record.Text = "note";
        record.Out = "friend";
        record.DatOut = "02.02.02";
        store.append(record);
    }
    return store;
}

int lineCount(const std::string& text) {
    int lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++lines;
    return lines;
}

TEST(ExportPageText, WorkedExampleByteForByte) {
    const auto page =
        exportpage::pageText(storeOf({{"1", kMoonBeacon}, {"2", kRiverHouse}}), "05.03.2004");

    const std::string expected = kHead + "<p>" + std::string(15, ' ') + "1" + std::string(24, ' ') +
                                 kMoonBeacon + "</p>\r\n" + "<p>" + std::string(15, ' ') + "2" +
                                 std::string(25, ' ') + kRiverHouse + "</p>\r\n" +
                                 tail("05.03.2004");
    EXPECT_EQ(page, expected);
    EXPECT_EQ(page.size(), 441u);
    EXPECT_EQ(lineCount(page), 18);
    // Every line ends in CR LF, the last one included; there is no bare LF.
    EXPECT_EQ(page.substr(page.size() - 2), "\r\n");
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (page[i] == '\n') {
            ASSERT_EQ(page[i - 1], '\r') << "bare LF at byte " << i;
        }
    }
}

TEST(ExportPageText, EmptyCatalogHasOnlyTheSixteenFixedLines) {
    const auto page = exportpage::pageText(catalog::RecordStore(), "12/31/99");
    EXPECT_EQ(page, kHead + tail("12/31/99"));
    EXPECT_EQ(lineCount(page), 16);
}

TEST(ExportPageText, RecordsInRowOrderWithHandEditedNumbers) {
    // A hand-edited catalog may carry numbers that are not the row indexes: the page
    // shows each record's own number, in row order.
    const auto page = exportpage::pageText(storeOf({{"7", "b"}, {"3", "a"}, {"", "c"}}), "d");
    const std::string pad = std::string(34, ' ');
    EXPECT_EQ(page, kHead + "<p>" + std::string(15, ' ') + "7" + pad + "b</p>\r\n" + "<p>" +
                        std::string(15, ' ') + "3" + pad + "a</p>\r\n" + "<p>" +
                        std::string(16, ' ') + pad + "c</p>\r\n" + tail("d"));
}

struct EntryCase {
    const char* label;
    std::string num, name;
    std::string line; // the expected entry line, without its line end
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.label;
}

class ExportPageEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(ExportPageEntry, LineAndTheRestOfThePage) {
    const EntryCase& c = GetParam();
    const auto page = exportpage::pageText(storeOf({{c.num, c.name}}), "05.03.2004");
    // The other lines never change, whatever the entry line holds.
    EXPECT_EQ(page, kHead + c.line + "\r\n" + tail("05.03.2004"));
}

const std::string kTwelve(12, ' ');

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportPageEntry,
    testing::Values(
        EntryCase{"FiveDigitNumberWrittenWhole", "12345", kRiverHouse,
                  "<p>" + kTwelve + "12345" + std::string(25, ' ') + kRiverHouse + "</p>"},
        EntryCase{"NameOfExactly35FillsItsField", "9", std::string(35, 'x'),
                  "<p>" + kTwelve + "   9" + std::string(35, 'x') + "</p>"},
        EntryCase{"NameOver35WrittenWholeNotCut", "10", std::string(36, 'y') + "END",
                  "<p>" + kTwelve + "  10" + std::string(36, 'y') + "END</p>"},
        EntryCase{"EmptyNumberAndName", "", "", "<p>" + std::string(12 + 4 + 35, ' ') + "</p>"},
        EntryCase{"SpacesInsideTheNameKept", "1", "  two  spaces  ",
                  "<p>" + kTwelve + "   1" + std::string(20, ' ') + "  two  spaces  </p>"},
        // The padding is counted on the text as typed: 20 characters need 15 spaces.
        EntryCase{"MarkupCharactersEscaped", "4", "<b>Tom & \"Jerry\"</b>",
                  "<p>" + kTwelve + "   4" + std::string(15, ' ') +
                      "&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;</p>"},
        EntryCase{"EscapedTextIsEscapedAgain", "5", "&amp;",
                  "<p>" + kTwelve + "   5" + std::string(30, ' ') + "&amp;amp;</p>"},
        EntryCase{"NumberEscapedToo", "<1>", "n",
                  "<p>" + kTwelve + " &lt;1&gt;" + std::string(34, ' ') + "n</p>"},
        EntryCase{"LongNameWithAmpersandNotPadded", "6", std::string(34, 'z') + "&",
                  "<p>" + kTwelve + "   6" + std::string(34, 'z') + "&amp;</p>"},
        // Apostrophes and every other byte of the code page go in as they are.
        EntryCase{"OtherBytesUnchanged", "8", "It's \x98\xA0\xFF",
                  "<p>" + kTwelve + "   8" + std::string(27, ' ') + "It's \x98\xA0\xFF</p>"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.label); });

// --- Writing the page to disk -----------------------------------------------------------

const catalog::RecordStore& twoFilms() {
    static const auto store = storeOf({{"1", kMoonBeacon}, {"2", kRiverHouse}});
    return store;
}

TEST(ExportPageFile, NameIsTheUtf8SpellingOfTheCyrillicName) {
    EXPECT_STREQ(exportpage::kPageFileName,
                 "\xD0\x91\xD0\xB0\xD0\xB7\xD0\xB0 "
                 "\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC\xD0\xBE\xD0\xB2.htm");
}

TEST(ExportPageFile, WritesThePageAndNothingElse) {
    TempDir dir;
    exportpage::writePage(dir.file(exportpage::kPageFileName), twoFilms(), "05.03.2004");
    EXPECT_EQ(readFile(dir.file(exportpage::kPageFileName)),
              exportpage::pageText(twoFilms(), "05.03.2004"));
    EXPECT_EQ(listFolder(dir.path()), exportpage::kPageFileName);
}

TEST(ExportPageFile, LongerEarlierPageReplacedWhole) {
    TempDir dir;
    const std::string path = dir.file(exportpage::kPageFileName);
    writeFile(path, std::string(20000, 'o') + "\r\nold tail\r\n");
    exportpage::writePage(path, catalog::RecordStore(), "05.03.2004");
    EXPECT_EQ(readFile(path), kHead + tail("05.03.2004"));
    EXPECT_EQ(listFolder(dir.path()), exportpage::kPageFileName);
}

TEST(ExportPageFile, ReadOnlyPageFailsAndStaysAsItWas) {
    // No write permission bit at all stops root as well; on Windows this is the read-only
    // attribute.
    TempDir dir;
    const std::string path = dir.file(exportpage::kPageFileName);
    const std::string old = kHead + tail("01.01.2001");
    writeFile(path, old);
    testsupport::makeReadOnly(path);

    try {
        exportpage::writePage(path, twoFilms(), "05.03.2004");
        FAIL() << "writing a read-only page succeeded";
    } catch (const platform::EInOutError& error) {
        EXPECT_EQ(error.ErrorCode, 5);
        EXPECT_STREQ(error.what(), "File access denied");
    }
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(listFolder(dir.path()), exportpage::kPageFileName);
}

#ifndef _WIN32 // tmpfs and permission bits of folders
int failureCode(const std::string& path, const catalog::RecordStore& records) {
    try {
        exportpage::writePage(path, records, "05.03.2004");
    } catch (const platform::EInOutError& error) {
        return error.ErrorCode;
    }
    return 0;
}

// A small tmpfs of our own, for failures that root cannot be stopped from by permission
// bits (a read-only folder) and for a full disk. Needs the right to mount.
class ScratchMount {
public:
    ScratchMount(const std::string& where, const char* options) : where_(where) {
        ::mkdir(where.c_str(), 0700);
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options) == 0;
        reason_ = mounted_ ? "" : std::strerror(errno);
    }
    ~ScratchMount() {
        if (mounted_)
            ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    bool remountReadOnly() {
        return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string where_;
    bool mounted_ = false;
    std::string reason_;
};

class ExportPageReadOnlyFolder : public testing::TestWithParam<bool> {};

TEST_P(ExportPageReadOnlyFolder, FailsWithAccessDeniedAndLeavesTheFolderAsItWas) {
    const bool withEarlierPage = GetParam();
    TempDir dir;
    const std::string folder = dir.file("ro");
    const std::string path = folder + "/" + exportpage::kPageFileName;
    const std::string old = kHead + tail("01.01.2001");

    // Root ignores a folder's permission bits: it needs a file system mounted read-only.
    std::optional<ScratchMount> mount;
    if (::geteuid() == 0) {
        mount.emplace(folder, "size=256k");
        if (!mount->mounted())
            GTEST_SKIP() << "running as root and cannot mount a tmpfs: " << mount->reason();
        if (withEarlierPage)
            writeFile(path, old);
        ASSERT_TRUE(mount->remountReadOnly());
    } else {
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        if (withEarlierPage)
            writeFile(path, old);
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }

    EXPECT_EQ(failureCode(path, twoFilms()), 5);
    EXPECT_EQ(listFolder(folder), withEarlierPage ? exportpage::kPageFileName : "");
    if (withEarlierPage) {
        EXPECT_EQ(readFile(path), old);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportPageReadOnlyFolder, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithEarlierPage" : "WithoutPage";
                         });

TEST(ExportPageFile, FullDiskLeavesTheEarlierPageWholeAndNoPartialPage) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small tmpfs needs root";
    TempDir dir;
    const std::string folder = dir.file("small");
    ScratchMount mount(folder, "size=64k");
    if (!mount.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs: " << mount.reason();
    const std::string path = folder + "/" + exportpage::kPageFileName;
    const std::string old = kHead + tail("01.01.2001");
    writeFile(path, old);

    // About 60 bytes an entry: far more than the 64 KiB the disk holds.
    std::vector<std::pair<std::string, std::string>> films;
    for (int i = 1; i <= 3000; ++i)
        films.emplace_back(std::to_string(i), "film " + std::to_string(i));

    try {
        exportpage::writePage(path, storeOf(films), "05.03.2004");
        FAIL() << "writing more than the disk holds succeeded";
    } catch (const platform::EInOutError& error) {
        EXPECT_EQ(error.ErrorCode, 112);
        EXPECT_STREQ(error.what(), "I/O error 112");
    }
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(listFolder(folder), exportpage::kPageFileName);
}

// A page name that stands for the catalog itself must never turn the catalog into a page.
TEST(ExportPageFile, NeverReplacesTheCatalogHoweverThePageNameReachesIt) {
    const struct {
        const char* name;
        bool link;          // a symbolic link, else a second name (a hard link)
        const char* target; // what the link says, relative to the folder or "" for full path
    } cases[] = {
        {"relative link", true, "base.txt"},
        {"link by the full path", true, ""},
        {"link to a link", true, "second-link"},
        {"second name of the file", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string catalogPath = dir.file("base.txt");
        const std::string catalogBytes = "   1                     a film in the catalog\r\n";
        writeFile(catalogPath, catalogBytes);
        const std::string page = dir.file(exportpage::kPageFileName);
        if (!c.link) {
            ASSERT_EQ(::link(catalogPath.c_str(), page.c_str()), 0);
        } else if (std::string(c.target) == "second-link") {
            ASSERT_EQ(::symlink("base.txt", dir.file("second-link").c_str()), 0);
            ASSERT_EQ(::symlink("second-link", page.c_str()), 0);
        } else {
            const std::string to = *c.target ? c.target : catalogPath;
            ASSERT_EQ(::symlink(to.c_str(), page.c_str()), 0);
        }
        const std::string before = listFolder(dir.path());
        try {
            exportpage::writePage(page, twoFilms(), "05.03.2004", catalogPath);
            ADD_FAILURE() << "the page replaced the catalog";
        } catch (const platform::EInOutError& error) {
            EXPECT_EQ(error.ErrorCode, 5);
        }
        EXPECT_EQ(readFile(catalogPath), catalogBytes);
        EXPECT_EQ(listFolder(dir.path()), before);
        struct stat st {};
        ASSERT_EQ(::lstat(page.c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.link);
    }
    // A page of its own beside the catalog is written as ever.
    TempDir dir;
    writeFile(dir.file("base.txt"), "catalog\r\n");
    exportpage::writePage(dir.file(exportpage::kPageFileName), twoFilms(), "05.03.2004",
                          dir.file("base.txt"));
    EXPECT_EQ(readFile(dir.file(exportpage::kPageFileName)),
              exportpage::pageText(twoFilms(), "05.03.2004"));
    EXPECT_EQ(readFile(dir.file("base.txt")), "catalog\r\n");
}
#endif

} // namespace
