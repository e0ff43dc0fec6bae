// "base.bak": the first rewrite of a run keeps the catalog as the run read it beside the
// new one; later rewrites leave it alone; and a backup that cannot be made never stops or
// changes the save. Real files throughout; on POSIX also a refused link and a full disk.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog.h"
#include "platform/files.h"
#include "samples.h"
#include "tempdir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "process.h"
#endif

namespace {

using catalog::Record;
using testsupport::catalogBytes;
using testsupport::fullWidthRecords;
using testsupport::ioErrorCodeOf;
using testsupport::listFolder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kAtStart = catalogBytes(fullWidthRecords(5, 1));

// A catalog loaded from its folder as the main window loads it, with its backup beside it,
// which then gains records one at a time as Add does.
struct CatalogRun {
    catalog::Catalog c;
    explicit CatalogRun(const std::string& folder) {
        c.BackupPath = folder + "/base.bak"; // as the main window has it
        testsupport::loadCatalogFile(c, folder + "/base.txt");
    }
    int add(int n = 1) {
        for (int i = 0; i < n; ++i)
            c.records.append(fullWidthRecords(c.records.recordCount() + 1, 0).back());
        return ioErrorCodeOf([&] { c.rewrite(c.records.recordCount()); });
    }
    std::string written() const {
        std::vector<Record> records;
        for (int r = 1; r <= c.records.recordCount(); ++r)
            records.emplace_back(c.records.row(r));
        return catalogBytes(records);
    }
};

TEST(Backup, FirstRewriteKeepsTheCatalogAsReadLaterOnesLeaveIt) {
    TempDir dir;
    writeFile(dir.file("base.txt"), kAtStart);
    writeFile(dir.file("base.bak"), "yesterday's backup");

    CatalogRun run(dir.path());
    // Nothing is kept before something is written.
    EXPECT_EQ(readFile(dir.file("base.bak")), "yesterday's backup");
    ASSERT_EQ(run.add(), 0);
    EXPECT_TRUE(readFile(dir.file("base.bak")) == kAtStart);
    EXPECT_TRUE(readFile(dir.file("base.txt")) == run.written());
    ASSERT_EQ(run.add(), 0);
    ASSERT_EQ(run.add(), 0);
    EXPECT_TRUE(readFile(dir.file("base.bak")) == kAtStart) << "a later rewrite replaced it";
    EXPECT_TRUE(readFile(dir.file("base.txt")) == run.written());
    EXPECT_EQ(listFolder(dir.path()), "base.bak base.txt");

    // The next run keeps what it read: the catalog as the first run left it.
    const std::string endOfFirstRun = readFile(dir.file("base.txt"));
    CatalogRun next(dir.path());
    ASSERT_EQ(next.add(), 0);
    EXPECT_TRUE(readFile(dir.file("base.bak")) == endOfFirstRun);
}

TEST(Backup, NoneForACatalogMissingOrEmptyAtStart) {
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "empty");
        TempDir dir;
        catalog::Catalog c;
        c.BasePath = dir.file("base.txt");
        c.BackupPath = dir.file("base.bak");
        c.CurRow = 1;
        if (missing) {
            ASSERT_TRUE(c.createEmptyFile()); // as the main window does after its message
        } else {
            writeFile(dir.file("base.txt"), "");
            c.loadRecords();
        }
        for (int i = 1; i <= 2; ++i) {
            c.records.append(testsupport::recordOf({std::to_string(i), "film"}));
            ASSERT_EQ(ioErrorCodeOf([&] { c.rewrite(c.records.recordCount()); }), 0);
        }
        EXPECT_EQ(listFolder(dir.path()), "base.txt");
    }
}

TEST(Backup, OneThatCannotBeMadeLeavesTheSaveAsItWas) {
    // What stands at the name "base.bak" that a backup must not replace.
    const struct {
        const char* name;
        void (*make)(const std::string& path);
        void (*check)(const std::string& path);
    } cases[] = {
        {"a folder",
         [](const std::string& p) {
             testsupport::makeFolder(p);
             writeFile(p + "/inside", "kept");
         },
         [](const std::string& p) {
             EXPECT_EQ(listFolder(p), "inside");
             EXPECT_EQ(readFile(p + "/inside"), "kept");
         }},
        {"a read-only file",
         [](const std::string& p) {
             writeFile(p, "kept on purpose");
             testsupport::makeReadOnly(p);
         },
         [](const std::string& p) { EXPECT_EQ(readFile(p), "kept on purpose"); }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        TempDir dir;
        writeFile(dir.file("base.txt"), kAtStart);
        tc.make(dir.file("base.bak"));
        CatalogRun run(dir.path());
        ASSERT_EQ(run.add(), 0);
        EXPECT_TRUE(readFile(dir.file("base.txt")) == run.written());
        tc.check(dir.file("base.bak"));
        EXPECT_EQ(listFolder(dir.path()), "base.bak base.txt") << "a temporary file was left";
    }
}

TEST(Backup, ARewriteThatFailsOrIsRefusedKeepsNothing) {
    TempDir dir;
    writeFile(dir.file("base.txt"), kAtStart);
    CatalogRun run(dir.path());

    testsupport::makeReadOnly(dir.file("base.txt"));
    EXPECT_EQ(run.add(), 5);
    EXPECT_EQ(listFolder(dir.path()), "base.txt");

    // Made writable again, the first rewrite that succeeds keeps the file as read.
    std::filesystem::permissions(testsupport::fsPath(dir.file("base.txt")),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    ASSERT_EQ(run.add(), 0);
    EXPECT_TRUE(readFile(dir.file("base.bak")) == kAtStart);

    // Another program's change is neither overwritten nor kept.
    TempDir other;
    writeFile(other.file("base.txt"), kAtStart);
    CatalogRun stale(other.path());
    writeFile(other.file("base.txt"), catalogBytes(fullWidthRecords(6, 0)));
    EXPECT_THROW(stale.add(), platform::FileChanged);
    EXPECT_EQ(listFolder(other.path()), "base.txt");
}

// Whatever happened, base.bak is a file of its own: never another name of the live
// catalog, which an editor writing base.txt in place would change along with it.
void expectNotTheCatalog(const TempDir& dir) {
    EXPECT_FALSE(platform::sameFile(dir.file("base.bak"), dir.file("base.txt")))
        << "base.bak is base.txt itself";
}

TEST(Backup, AHardLinkOfTheCatalogAtItsNameBecomesAFileOfItsOwn) {
    TempDir dir;
    writeFile(dir.file("base.txt"), kAtStart);
    // As `ln base.txt base.bak` leaves it.
    std::filesystem::create_hard_link(testsupport::fsPath(dir.file("base.txt")),
                                      testsupport::fsPath(dir.file("base.bak")));
    CatalogRun run(dir.path());
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_EQ(run.add(), 0);
        EXPECT_TRUE(readFile(dir.file("base.bak")) == kAtStart);
        EXPECT_TRUE(readFile(dir.file("base.txt")) == run.written());
        expectNotTheCatalog(dir);
        EXPECT_EQ(listFolder(dir.path()), "base.bak base.txt") << "a temporary file was left";
    }
}

#ifndef _WIN32

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(Backup, IsTheOldFileItselfAndReplacesALinkRatherThanFollowIt) {
    TempDir dir;
    writeFile(dir.file("base.txt"), kAtStart);
    writeFile(dir.file("elsewhere"), "the link's target");
    ASSERT_EQ(::symlink("elsewhere", dir.file("base.bak").c_str()), 0);
    const ino_t before = inodeOf(dir.file("base.txt"));

    CatalogRun run(dir.path());
    ASSERT_EQ(run.add(), 0);
    // No copy: the file read at start has only changed its name.
    EXPECT_EQ(inodeOf(dir.file("base.bak")), before);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("base.bak").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFile(dir.file("elsewhere")), "the link's target");
}

TEST(BackupWithoutLinks, OnAFatVolumeIsACopyOfTheCatalogAsRead) {
    TempDir dir;
    const std::string folder = dir.file("fat");
    testsupport::makeFolder(folder);
    // FAT, as on a USB stick, through FUSE: a file system that has no hard links at all.
    testsupport::DiskImage fat(folder, testsupport::DiskImage::Kind::Fat);
    if (!fat.mounted()) {
        if (fat.unavailable())
            GTEST_SKIP() << fat.error();
        FAIL() << fat.error();
    }
    writeFile(folder + "/base.txt", kAtStart);
    writeFile(folder + "/base.bak", "yesterday's backup");
    ASSERT_NE(::link((folder + "/base.txt").c_str(), (folder + "/probe").c_str()), 0)
        << "this FAT volume has hard links after all";

    CatalogRun run(folder);
    ASSERT_EQ(run.add(), 0);
    EXPECT_TRUE(readFile(folder + "/base.bak") == kAtStart);
    ASSERT_EQ(run.add(), 0);
    EXPECT_TRUE(readFile(folder + "/base.bak") == kAtStart);
    EXPECT_TRUE(readFile(folder + "/base.txt") == run.written());
    EXPECT_EQ(listFolder(folder), "base.bak base.txt");
}

// --- A link refused, injected into a child process ----------------------------------------

bool haveHelpers() {
    return !testsupport::rewriteToolPath().empty() && !testsupport::failInjectPath().empty();
}

// Loads the catalog in dir and writes it back, in a child whose link() calls fail with err.
testsupport::ChildResult loadAndRewriteWithLinkFailing(const std::string& dir, int err) {
    return testsupport::runProgram({testsupport::rewriteToolPath(), "load", dir, "backup"},
                                   {"LD_PRELOAD=" + testsupport::failInjectPath(),
                                    "FAILINJECT_CALL=link", "FAILINJECT_ERRNO=" + std::to_string(err),
                                    "ASAN_OPTIONS=verify_asan_link_order=0"});
}

// A save killed between its two renames, the catalog's and the backup's (in whichever order
// they come): the folder never holds base.bak as a name of the catalog, and the next run's
// save leaves the backup it should and nothing else.
TEST(Backup, AKillBetweenTheTwoRenamesLeavesNoNameOfTheCatalogAndTheNextSaveTidiesUp) {
    if (!haveHelpers())
        GTEST_SKIP() << "BRELVO_REWRITE_TOOL and BRELVO_FAILINJECT are not set (run through ctest)";
    TempDir dir;
    writeFile(dir.file("base.txt"), kAtStart);
    writeFile(dir.file("base.bak"), "yesterday's backup");
    const auto killed = testsupport::runProgram(
        {testsupport::rewriteToolPath(), "load", dir.path(), "backup"},
        {"LD_PRELOAD=" + testsupport::failInjectPath(), "FAILINJECT_CALL=rename",
         "FAILINJECT_AFTER=1", "FAILINJECT_SIGNAL=9", "ASAN_OPTIONS=verify_asan_link_order=0"});
    ASSERT_EQ(killed.signal, 9) << killed.out << killed.err;
    EXPECT_TRUE(readFile(dir.file("base.txt")) == kAtStart) << "the catalog is not whole";
    expectNotTheCatalog(dir);

    CatalogRun next(dir.path());
    ASSERT_EQ(next.add(), 0);
    EXPECT_TRUE(readFile(dir.file("base.bak")) == kAtStart);
    EXPECT_TRUE(readFile(dir.file("base.txt")) == next.written());
    expectNotTheCatalog(dir);
    EXPECT_EQ(listFolder(dir.path()), "base.bak base.txt") << "a temporary file was left";
}

TEST(BackupWithoutLinks, IsACopyWhereLinksAreNotPossibleAndNoneOnOtherFailures) {
    if (!haveHelpers())
        GTEST_SKIP() << "BRELVO_REWRITE_TOOL and BRELVO_FAILINJECT are not set (run through ctest)";
    const struct {
        int err;
        bool copied;
    } cases[] = {
        {EPERM, true},    // FAT and exFAT say so
        {EXDEV, true},    // the catalog is a link to another file system
        {EMLINK, true},   // too many links to the file already
        {ENOSPC, false},  // no room for a name in the folder
        {EACCES, false},  // the folder refuses new names
        {EIO, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.err);
        TempDir dir;
        writeFile(dir.file("base.txt"), kAtStart);
        const ino_t before = inodeOf(dir.file("base.txt"));
        const auto result = loadAndRewriteWithLinkFailing(dir.path(), tc.err);
        EXPECT_NE(result.out.find("rewrite ok"), std::string::npos) << result.out << result.err;
        EXPECT_TRUE(readFile(dir.file("base.txt")) == kAtStart);
        EXPECT_NE(inodeOf(dir.file("base.txt")), before) << "no rewrite took place";
        if (tc.copied) {
            EXPECT_TRUE(readFile(dir.file("base.bak")) == kAtStart);
            EXPECT_EQ(listFolder(dir.path()), "base.bak base.txt");
        } else {
            EXPECT_EQ(listFolder(dir.path()), "base.txt");
        }
    }
}

TEST(BackupWithoutLinks, ACopyThatFillsTheDiskIsDroppedAndTheSaveGoesOn) {
    if (!haveHelpers())
        GTEST_SKIP() << "BRELVO_REWRITE_TOOL and BRELVO_FAILINJECT are not set (run through ctest)";
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    TempDir dir;
    const std::string folder = dir.file("small");
    testsupport::makeFolder(folder);
    // Room for the catalog and its replacement (7 pages each), not for a third copy.
    testsupport::TmpfsMount fs(folder, "size=64k,mode=0755");
    if (!fs.mounted())
        GTEST_SKIP() << fs.error();
    const std::string catalog = catalogBytes(fullWidthRecords(150, 1));
    writeFile(folder + "/base.txt", catalog);

    const auto result = loadAndRewriteWithLinkFailing(folder, EPERM);
    EXPECT_NE(result.out.find("rewrite ok"), std::string::npos) << result.out << result.err;
    EXPECT_TRUE(readFile(folder + "/base.txt") == catalog);
    EXPECT_EQ(listFolder(folder), "base.txt") << "a partly written backup was left";
}

#endif

} // namespace
