// The file layer on Windows, failing for real: files in use by another program, the
// read-only attribute, missing folders, devices, and Cyrillic names, with the codes
// Windows itself gives.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "core/exportpage.h"
#include "heldfile_windows.h"
#include "platform/files.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using testsupport::catalogBytes;
using testsupport::fullWidthRecords;
using testsupport::HeldOpen;
using testsupport::ioErrorCodeOf;
using testsupport::listFolder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Refused rewrites are checked against these bytes: five records made with 1 as the second
// argument, so that other catalogs here, made with 0 or another count, cannot pass for the old
// one.
const std::string kOld = catalogBytes(fullWidthRecords(5, 1));

std::wstring wide(const std::string& utf8) {
    return testsupport::fsPath(utf8).wstring();
}

bool opensForReading(const std::string& path) {
    // Sharing only reading makes this fail while a writer has the file open. Without a flag to
    // open the link itself, CreateFileW follows a symbolic link, so success means that the target
    // could be opened.
    HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(h);
    return true;
}

enum class Operation { load, rewrite, createEmpty };

// The access decides: when it is null no holder is started and the share is not looked at.
struct Holder {
    const char* access; // nullptr: no other program has the file open
    const char* share;
};

// One row of the table below. The setUp pointer does double duty: the test calls it, and later
// compares it to know whether an old catalog was there to be kept.
struct Failure {
    const char* name;
    std::string (*setUp)(const TempDir&); // makes the case, returns the path
    Holder holder;
    Operation operation;
    int code;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; otherwise it
// would dump the bytes of the struct.
void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

std::string oldCatalog(const TempDir& d) {
    writeFile(d.file("base.txt"), kOld);
    return d.file("base.txt");
}
// The attribute comes after the write, since a file that already has it cannot be opened for
// writing.
std::string readOnlyCatalog(const TempDir& d) {
    writeFile(d.file("base.txt"), kOld);
    ::SetFileAttributesW(wide(d.file("base.txt")).c_str(), FILE_ATTRIBUTE_READONLY);
    return d.file("base.txt");
}
std::string missingFile(const TempDir& d) {
    return d.file("base.txt");
}
// The folder "missing" is not made, so Windows fails on the way to the file (3, path not found)
// and not at the file itself (2, file not found).
std::string inMissingFolder(const TempDir& d) {
    return d.file("missing\\base.txt");
}
std::string folderNamedBaseTxt(const TempDir& d) {
    testsupport::makeFolder(d.file("base.txt"));
    return d.file("base.txt");
}
// The name does not lie in the temporary folder, so that folder is empty both before and after the
// operation.
std::string nullDevice(const TempDir&) {
    return "NUL";
}

constexpr Holder kNobody{nullptr, nullptr};
// A program that writes the file and lets no one else open it, like an editor saving it.
constexpr Holder kWriterSharingNothing{"write", "none"};
// A program that writes it and lets others read meanwhile.
constexpr Holder kWriterSharingReads{"write", "read"};
// Another copy of this program reading it: it lets others read, not write.
constexpr Holder kReader{"read", "read"};

// Windows checks sharing from both sides: each opener must allow the access the other has. In
// LoadWhileAnotherWrites the holder lets others read, so a 32 can only come from the load not
// letting others write. Loading beside a reader and loading a read-only file have no row, because
// they succeed; tests of their own cover them.
const Failure kFailures[] = {
    {"LoadMissingFile", missingFile, kNobody, Operation::load, 2},
    {"LoadInMissingFolder", inMissingFolder, kNobody, Operation::load, 3},
    {"RewriteInMissingFolder", inMissingFolder, kNobody, Operation::rewrite, 3},
    {"CreateInMissingFolder", inMissingFolder, kNobody, Operation::createEmpty, 3},
    {"LoadFolderNamedBaseTxt", folderNamedBaseTxt, kNobody, Operation::load, 5},
    {"RewriteFolderNamedBaseTxt", folderNamedBaseTxt, kNobody, Operation::rewrite, 5},
    {"CreateFolderNamedBaseTxt", folderNamedBaseTxt, kNobody, Operation::createEmpty, 5},
    {"LoadDevice", nullDevice, kNobody, Operation::load, 5},
    {"RewriteReadOnlyAttribute", readOnlyCatalog, kNobody, Operation::rewrite, 5},
    {"LoadHeldWithoutSharing", oldCatalog, kWriterSharingNothing, Operation::load, 32},
    {"RewriteHeldWithoutSharing", oldCatalog, kWriterSharingNothing, Operation::rewrite, 32},
    {"LoadWhileAnotherWrites", oldCatalog, kWriterSharingReads, Operation::load, 32},
    {"RewriteWhileAnotherWrites", oldCatalog, kWriterSharingReads, Operation::rewrite, 32},
    {"RewriteWhileAnotherReads", oldCatalog, kReader, Operation::rewrite, 32},
};

class RealFailures : public ::testing::TestWithParam<Failure> {};

// The order matters: the case is made, the folder listed, the holder started, the operation run,
// and the file looked at only after the holder has ended, because a holder sharing nothing would
// refuse the test's own read too.
TEST_P(RealFailures, GiveTheWindowsCodeAndLeaveTheFolderAsItWas) {
    const Failure& f = GetParam();
    // Checked for every row, even those with no holder, so a wrong way of running the tests shows
    // at once.
    ASSERT_FALSE(testsupport::holdFilePath().empty())
        << "BRELVO_HOLD_FILE is not set (run through ctest)";
    TempDir dir;
    const std::string path = f.setUp(dir);
    const std::string before = listFolder(dir.path());

    // The catalog is filled by hand, not loaded, because in several rows there is nothing at the
    // path that could be loaded. Its one record gives the rewrite something to store.
    catalog::Catalog cat;
    cat.BasePath = path;
    cat.CurRow = 1;
    cat.records.append(testsupport::fullWidthRecord(1, 0));
    int code = 0;
    {
        // Optional because only some rows need another program; the end of the block ends the
        // holder before the checks below.
        std::optional<HeldOpen> holder;
        if (f.holder.access) {
            holder.emplace(path, f.holder.access, f.holder.share);
            // Without a real hold the operation would meet a free file, and the code would say
            // nothing about sharing.
            ASSERT_TRUE(holder->held()) << holder->error();
        }
        code = ioErrorCodeOf([&] {
            switch (f.operation) {
            case Operation::load: cat.loadRecords(); break;
            case Operation::rewrite: testsupport::rewrite(cat, 1); break;
            case Operation::createEmpty: cat.createEmptyFile(); break;
            }
        });
    }
    EXPECT_EQ(code, f.code);
    EXPECT_EQ(listFolder(dir.path()), before) << "a temporary file was left, or one went";
    // Only these two cases put kOld in place. The comparison runs for loads as well as rewrites,
    // so a load that damaged the file would show.
    if (f.setUp == oldCatalog || f.setUp == readOnlyCatalog) {
        EXPECT_TRUE(readFile(path) == kOld) << "the old catalog was changed";
    }
    // A handle left open after a failure would itself block later opens and replacements of the
    // file.
    EXPECT_FALSE(cat.BaseFile.isOpen());
}

// The row's name ends the test's name, as in Files/RealFailures.<test>/LoadMissingFile, so names
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, RealFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// What was refused while the other program held the file succeeds once it lets go, and
// reading beside another reader is no conflict at all.
TEST(HeldByAnotherProgram, RewriteSucceedsOnceItLetsGo) {
    TempDir dir;
    const std::string path = oldCatalog(dir);
    catalog::Catalog cat;
    testsupport::loadCatalogFile(cat, path);
    {
        HeldOpen reader(path, "read", "read");
        ASSERT_TRUE(reader.held()) << reader.error();
        catalog::Catalog second;
        testsupport::loadCatalogFile(second, path);
        EXPECT_EQ(second.records.recordCount(), 5);
        // The second argument is how many records to store: 2 of the 5 loaded. The refusal must
        // leave the catalog able to make the same call again below.
        EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(cat, 2); }), 32);
    }
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(cat, 2); }), 0);
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(2, 1)));
    EXPECT_EQ(listFolder(dir.path()), "base.txt");
}

// Programs that have the file open for a moment while the user works. Windows replaces no
// file that is open, whatever the sharing; each way of sharing it is tried.
using testsupport::Holding;
using testsupport::kHoldings;

class HeldByAnotherProgramFor : public ::testing::TestWithParam<Holding> {};

TEST_P(HeldByAnotherProgramFor, AMomentTheRewriteWaitsAndSucceeds) {
    const Holding& h = GetParam();
    TempDir dir;
    const std::string path = oldCatalog(dir);
    catalog::Catalog cat;
    testsupport::loadCatalogFile(cat, path);
    // The holder object lives to the end of the test, so only the limit of 300 makes it let go
    // earlier. Without that argument, as in the next test, it holds until it is destroyed.
    HeldOpen holder(path, h.access, h.share, 300);
    ASSERT_TRUE(holder.held()) << holder.error();
    // A single attempt would meet the open file and give 32; a 0 shows that the rewrite kept
    // trying until the holder was gone.
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(cat, 2); }), 0);
    EXPECT_TRUE(readFile(path) == catalogBytes(fullWidthRecords(2, 1))) << "not the new catalog";
    EXPECT_EQ(listFolder(dir.path()), "base.txt");
}

TEST_P(HeldByAnotherProgramFor, ThroughoutItIsReportedInUseAndTheNextRewriteStoresAll) {
    const Holding& h = GetParam();
    TempDir dir;
    const std::string path = oldCatalog(dir);
    catalog::Catalog cat;
    testsupport::loadCatalogFile(cat, path);
    // The expected contents, kept in step with the catalog by hand: 5 records on disk, 6 after the
    // refused Add, 7 after the one that succeeds.
    std::vector<catalog::Record> records = fullWidthRecords(5, 1);
    {
        HeldOpen holder(path, h.access, h.share);
        ASSERT_TRUE(holder.held()) << holder.error();
        // An Add: the record is in memory, the file as it was.
        records.push_back(testsupport::fullWidthRecord(6, 0));
        cat.records.append(records.back());
        EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(cat, 6); }), 32);
        EXPECT_EQ(listFolder(dir.path()), "base.txt") << "a temporary file was left";
    }
    // Read only after the block, since some ways of holding may not let the test read the file.
    EXPECT_TRUE(readFile(path) == kOld) << "the old catalog was changed";
    // A later Add, once the other program has let go, writes both records.
    records.push_back(testsupport::fullWidthRecord(7, 0));
    cat.records.append(records.back());
    // The failed rewrite must not have made the catalog take the file for someone else's version,
    // or this one would throw VersionChanged instead of giving 0.
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(cat, 7); }), 0);
    EXPECT_TRUE(readFile(path) == catalogBytes(records)) << "not the seven records";
    EXPECT_EQ(listFolder(dir.path()), "base.txt");
}

INSTANTIATE_TEST_SUITE_P(Files, HeldByAnotherProgramFor, ::testing::ValuesIn(kHoldings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadOnlyAttribute, TheCatalogStillLoadsAndKeepsItsAttribute) {
    TempDir dir;
    const std::string path = readOnlyCatalog(dir);
    catalog::Catalog cat;
    testsupport::loadCatalogFile(cat, path);
    EXPECT_EQ(cat.records.recordCount(), 5);
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(cat, 2); }), 5);
    // For a missing file GetFileAttributesW returns a value with all bits set, which would pass
    // this mask too; the comparison of contents after it shows that the file is really there.
    EXPECT_EQ(::GetFileAttributesW(wide(path).c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(readFile(path) == kOld);
}

TEST(ChangedByAnotherProgram, RewriteIsRefusedAndTheirVersionStays) {
    TempDir dir;
    const std::string path = oldCatalog(dir);
    catalog::Catalog cat;
    testsupport::loadCatalogFile(cat, path);
    const std::string theirs = catalogBytes(fullWidthRecords(3, 0));
    writeFile(path, theirs);
    // This refusal is a type of its own and not a Windows code, so the test looks for the
    // exception and does not ask ioErrorCodeOf.
    EXPECT_THROW(testsupport::rewrite(cat, 5), platform::VersionChanged);
    EXPECT_TRUE(readFile(path) == theirs);
    EXPECT_EQ(listFolder(dir.path()), "base.txt");
}

// While a rewrite waits for a reader to let go, a third program writes the file (the
// reader lets it): the rewrite must not put its catalog over that change once it may.
TEST(ChangedByAnotherProgram, WhileTheRewriteWaitsForAReaderTheirVersionStays) {
    TempDir dir;
    const std::string path = oldCatalog(dir);
    catalog::Catalog cat;
    testsupport::loadCatalogFile(cat, path);
    const std::string theirs = catalogBytes(fullWidthRecords(3, 0));
    // Sharing writing as well is what lets the third program in, while the open file still keeps
    // the rewrite from replacing it.
    HeldOpen reader(path, "read", "read+write", 400);
    ASSERT_TRUE(reader.held()) << reader.error();
    std::thread writer([&] {
        ::Sleep(100);
        // Once the rewrite has let go of the file, to wait for the reader.
        for (int attempt = 0; attempt < 50; ++attempt, ::Sleep(5)) {
            // This open fails as long as the rewrite has the file open without sharing writing,
            // hence the repeated attempts. OPEN_EXISTING keeps the same file and changes only its
            // contents.
            HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h == INVALID_HANDLE_VALUE)
                continue;
            // Three records are shorter than the five on disk, so the end of the file must be
            // moved, or the tail of the old catalog would stay behind the new bytes.
            DWORD written = 0;
            ::WriteFile(h, theirs.data(), static_cast<DWORD>(theirs.size()), &written, nullptr);
            ::SetEndOfFile(h);
            ::CloseHandle(h);
            return;
        }
    });
    EXPECT_THROW(testsupport::rewrite(cat, 2), platform::VersionChanged);
    // Always reached, as EXPECT_THROW catches other exceptions too and does not leave the test.
    // Destroying a thread that is not joined would end the whole program, and the thread uses
    // locals by reference.
    writer.join();
    EXPECT_TRUE(readFile(path) == theirs) << "their change was overwritten";
    EXPECT_EQ(listFolder(dir.path()), "base.txt");
}

// --- Names ----------------------------------------------------------------------------------

TEST(Names, CyrillicFolderCatalogAndExportPage) {
    TempDir dir;
    const std::string folder = dir.file("Мои фильмы");
    testsupport::makeFolder(folder);
    catalog::Catalog c;
    c.BasePath = platform::joinPath(folder, catalog::kCatalogFileName);
    ASSERT_TRUE(c.createEmptyFile());
    const auto records = fullWidthRecords(3);
    for (const auto& r : records)
        c.records.append(r);
    testsupport::rewrite(c, 3);
    exportpage::writePage(platform::joinPath(folder, exportpage::kPageFileName), c.records,
                          "05.03.2004");

    // The names on disk are the wide ones, not their bytes read in the ANSI code page.
    EXPECT_NE(::GetFileAttributesW(wide(folder + "\\База фильмов.htm").c_str()),
              INVALID_FILE_ATTRIBUTES);
    // The whole listing is compared, so a second file under a garbled name would show as well.
    EXPECT_EQ(listFolder(folder), "base.txt База фильмов.htm");
    EXPECT_EQ(readFile(c.BasePath), catalogBytes(records));

    catalog::Catalog loaded;
    testsupport::loadCatalogFile(loaded, c.BasePath);
    EXPECT_EQ(loaded.records.recordCount(), 3);
}

TEST(Names, TheProgramsFolderComesFromTheSystem) {
    // A path longer than the buffer would come back cut short, so the test relies on its own
    // program lying within MAX_PATH.
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const std::string exe = testsupport::utf8Of(self);
    EXPECT_EQ(platform::executableFolder(), exe.substr(0, exe.find_last_of('\\')));
}

TEST(Names, PathsSplitAndJoinAtEitherSeparator) {
    // The separator before the name is dropped, except where the folder is a root: "C:\base.txt"
    // gives "C:\", since "C:" alone means the current folder of that drive. A share's root keeps
    // it too, and a bare name gives ".".
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"C:\\Brelvo\\base.txt", "C:\\Brelvo", "base.txt"},
        {"C:/Films/base.txt", "C:/Films", "base.txt"},
        {"D:\\Мои фильмы/base.txt", "D:\\Мои фильмы", "base.txt"},
        {"C:\\base.txt", "C:\\", "base.txt"},
        {"C:base.txt", "C:", "base.txt"},
        {"\\base.txt", "\\", "base.txt"},
        {"\\\\server\\share\\base.txt", "\\\\server\\share\\", "base.txt"},
        {"\\\\?\\C:\\Brelvo\\base.txt", "\\\\?\\C:\\Brelvo", "base.txt"},
        {"base.txt", ".", "base.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::os::folderOf(c.path), c.folder);
        EXPECT_EQ(platform::os::nameOf(c.path), c.name);
    }
    // A separator is added only when the folder does not already end in one, is not a bare drive
    // and is not empty. "C:" must stay relative to its drive, so it gives "C:base.txt" and not
    // "C:\base.txt".
    const struct {
        const char* folder;
        const char* joined;
    } joins[] = {
        {"C:\\Brelvo", "C:\\Brelvo\\base.txt"},
        {"C:\\Brelvo\\", "C:\\Brelvo\\base.txt"},
        {"C:/Films/", "C:/Films/base.txt"},
        {"C:\\", "C:\\base.txt"},
        {"C:", "C:base.txt"},
        {"", "base.txt"},
    };
    for (const auto& j : joins) {
        SCOPED_TRACE(j.folder);
        EXPECT_EQ(platform::joinPath(j.folder, "base.txt"), j.joined);
    }
}

// --- Links ------------------------------------------------------------------------------

TEST(Links, ARewriteReplacesTheFileALinkPointsToAndKeepsTheLink) {
    TempDir dir;
    testsupport::makeFolder(dir.file("real"));
    const std::string real = dir.file("real\\base.txt");
    writeFile(real, kOld);
    const std::string link = dir.file("base.txt");
    // The flag lets an ordinary user make the link when Windows is in developer mode; elsewhere it
    // takes a privilege, so a failure here skips the test.
    if (!::CreateSymbolicLinkW(wide(link).c_str(), wide(real).c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "this system lets no one here make a symbolic link (error "
                     << ::GetLastError() << ")";
    // Wine 8 makes such links but cannot open a file through them.
    if (!opensForReading(link))
        GTEST_SKIP() << "this system cannot open a file through the links it makes";
    catalog::Catalog cat;
    testsupport::loadCatalogFile(cat, link);
    EXPECT_EQ(cat.records.recordCount(), 5);
    testsupport::rewrite(cat, 2);
    EXPECT_EQ(readFile(real), catalogBytes(fullWidthRecords(2, 1)));
    EXPECT_EQ(listFolder(dir.file("real")), "base.txt");
    // GetFileAttributesW reports on the link itself and not on its target, so the flag is gone if
    // a plain file has taken the link's place.
    EXPECT_NE(::GetFileAttributesW(wide(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the link was replaced by a file";
}

// --- A full disk ---------------------------------------------------------------------------

TEST(FullDisk, RewriteGivesCode112AndKeepsTheOldCatalog) {
    const char* disk = std::getenv("BRELVO_SMALL_DISK");
    ULARGE_INTEGER total{};
    // The limit of 1 MiB keeps the test from running on an ordinary disk, where the larger catalog
    // would simply fit and no error would come.
    if (!disk || !::GetDiskFreeSpaceExW(wide(disk).c_str(), nullptr, &total, nullptr) ||
        total.QuadPart > 1024 * 1024)
        GTEST_SKIP() << "no small disk to fill (the test run mounts one when it runs as root)";
    const std::string folder = std::string(disk) + "\\full";
    testsupport::makeFolder(folder);
    const std::string path = folder + "\\base.txt";
    writeFile(path, kOld);

    catalog::Catalog cat;
    testsupport::loadCatalogFile(cat, path);
    for (const auto& r : fullWidthRecords(600, 0)) // 100 KB, more than the disk holds
        cat.records.append(r);
    // The 5 loaded records and the 600 added make 605 to store, and 112 is the code Windows gives
    // for a full disk.
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(cat, cat.records.recordCount()); }), 112);
    EXPECT_TRUE(readFile(path) == kOld) << "the old catalog was changed";
    EXPECT_EQ(listFolder(folder), "base.txt");
    // The folder lies on the small disk under a fixed name and not in a TempDir, so the test has
    // to remove it itself.
    std::filesystem::remove_all(testsupport::fsPath(folder));
}

} // namespace
