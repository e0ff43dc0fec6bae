// "base.bak": once the first rewrite of a run has replaced the catalog, the catalog as the
// run read it is kept beside the new one, in a file of its own; later rewrites leave it
// alone; and a backup that cannot be made never stops or changes the save: it is tried
// again, and the user hears once when it stays stale. Real files throughout; on POSIX
// also a kill between the two renames and a backup whose writes fail.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "platform/files.h"
#include "samples.h"
#include "tempdir.h"

#ifndef _WIN32
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "failures.h"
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

const std::string kAtStart = testsupport::startingCatalog();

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
        return ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); });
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
            ASSERT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); }), 0);
        }
        EXPECT_EQ(listFolder(dir.path()), "base.txt");
    }
}

// What stands at the name "base.bak" that a backup must not replace.
const struct {
    const char* name;
    void (*make)(const std::string& path);
    void (*check)(const std::string& path);
} kLeftAlone[] = {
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

TEST(Backup, OneThatCannotBeMadeLeavesTheSaveAsItWas) {
    for (const auto& tc : kLeftAlone) {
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

// Left alone on purpose, it is no backup gone stale: the user hears nothing of it, neither
// at the next save nor at the end of the run.
TEST(Backup, OneLeftAloneIsNeverToldOfAsStale) {
    for (const auto& tc : kLeftAlone) {
        SCOPED_TRACE(tc.name);
        TempDir dir;
        writeFile(dir.file("base.txt"), kAtStart);
        tc.make(dir.file("base.bak"));
        CatalogRun run(dir.path());
        for (int save = 1; save <= 2; ++save) {
            ASSERT_EQ(run.add(), 0);
            EXPECT_FALSE(run.c.takeBackupNotice().has_value()) << "at save " << save;
        }
        run.c.endRun();
        EXPECT_FALSE(run.c.takeBackupNotice().has_value()) << "at the end";
        tc.check(dir.file("base.bak"));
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
    EXPECT_THROW(stale.add(), platform::VersionChanged);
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

TEST(Backup, ReplacesALinkRatherThanFollowItAndTakesTheCatalogsPermissions) {
    TempDir dir;
    writeFile(dir.file("base.txt"), kAtStart);
    // A catalog only its owner may read: its backup must not be readable by others.
    ASSERT_EQ(::chmod(dir.file("base.txt").c_str(), 0600), 0);
    writeFile(dir.file("elsewhere"), "the link's target");
    ASSERT_EQ(::symlink("elsewhere", dir.file("base.bak").c_str()), 0);

    CatalogRun run(dir.path());
    ASSERT_EQ(run.add(), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("base.bak").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(readFile(dir.file("base.bak")) == kAtStart);
    EXPECT_EQ(readFile(dir.file("elsewhere")), "the link's target");
    EXPECT_EQ(listFolder(dir.path()), "base.bak base.txt elsewhere");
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

// --- Failures of the backup itself, injected into a child process ------------------------

// A save killed between its two renames, the catalog's and the backup's (in whichever order
// they come): the folder never holds base.bak as a name of the catalog, and the next run's
// save leaves the backup it should and nothing else.
TEST(Backup, AKillBetweenTheTwoRenamesLeavesNoNameOfTheCatalogAndTheNextSaveTidiesUp) {
    SKIP_WITHOUT_REWRITE_HELPERS();
    TempDir dir;
    writeFile(dir.file("base.txt"), kAtStart);
    writeFile(dir.file("base.bak"), "yesterday's backup");
    // Killed at the second rename rather than failed there.
    auto env = testsupport::injection("rename", 1, EIO, "");
    env.push_back("FAILINJECT_SIGNAL=9");
    const auto killed = testsupport::runProgram(
        {testsupport::rewriteToolPath(), "load", dir.path(), "backup"}, env);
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

// A backup that cannot be written (a full disk) never stops a save; it is written at the
// next save or at the end of the run, and the user hears once that base.bak is stale when
// it could not be brought up to date twice in a row. The run: loading, saves, the end.
TEST(BackupNotMade, IsTriedAgainAtTheNextSaveAndAtTheEndAndTheUserHearsOnce) {
    SKIP_WITHOUT_REWRITE_HELPERS();
    const struct {
        const char* name;
        int saves;
        std::vector<std::string> failure; // of the writes of the backup's temporary file
        const char* heard;                // what the run prints
        bool madeInTheEnd;
    } cases[] = {
        {"the first save's write fails", 2, {"FAILINJECT_TIMES=1"},
         "save ok\nsave ok\nend\n", true},
        {"a save's and the end's", 1, {"FAILINJECT_TIMES=2"},
         "save ok\nend\ntold 112\n", false},
        {"two saves' and not the end's", 2, {"FAILINJECT_TIMES=2"},
         "save ok\nsave ok\ntold 112\nend\n", true},
        {"every one, heard once", 3, {},
         "save ok\nsave ok\ntold 112\nsave ok\nend\n", false},
        {"the disk fills in the middle of each", 1, {"FAILINJECT_BYTES=100"},
         "save ok\nend\ntold 112\n", false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        TempDir dir;
        writeFile(dir.file("base.txt"), kAtStart);
        writeFile(dir.file("base.bak"), "yesterday's backup");
        auto env = testsupport::injection("write", 0, ENOSPC, ".base.bak.");
        env.insert(env.end(), tc.failure.begin(), tc.failure.end());
        const auto result = testsupport::runProgram(
            {testsupport::rewriteToolPath(), "saves", dir.path(), std::to_string(tc.saves)}, env);
        EXPECT_EQ(result.out, tc.heard) << result.err;
        EXPECT_TRUE(readFile(dir.file("base.txt")) ==
                    catalogBytes([&] {
                        auto records = fullWidthRecords(5, 1);
                        for (int i = 6; i <= 5 + tc.saves; ++i)
                            records.push_back(testsupport::fullWidthRecord(i));
                        return records;
                    }()))
            << "a save lost its records";
        EXPECT_EQ(readFile(dir.file("base.bak")) == kAtStart, tc.madeInTheEnd);
        if (!tc.madeInTheEnd) {
            EXPECT_EQ(readFile(dir.file("base.bak")), "yesterday's backup");
        }
        expectNotTheCatalog(dir);
        EXPECT_EQ(listFolder(dir.path()), "base.bak base.txt") << "a temporary file was left";
    }
}

#endif

} // namespace
