// The catalog rewrite when things go wrong: a read-only file or folder, another program
// holding the file, a full disk, failing system calls, a process killed mid-write, and a
// loading that failed part-way. Whatever happens, the old catalog must stay whole and no
// temporary file may be left behind by a failure the program saw.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "failures.h"
#include "process.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using catalog::Record;
using testsupport::catalogBytes;
using testsupport::fullWidthRecords;
using testsupport::ioErrorCodeOf;
using testsupport::listFolder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The catalog on disk before each attempt, and the records the attempt tries to write.
const std::string kOld = testsupport::startingCatalog();
const std::vector<Record> kNew = fullWidthRecords(7, 0);

// A catalog whose store holds kNew, to be written to path.
struct Writer {
    catalog::Catalog c;
    explicit Writer(const std::string& path) {
        c.BasePath = path;
        for (const auto& r : kNew)
            c.records.append(r);
    }
    int rewrite() {
        return ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); });
    }
};

// The folder holds the old catalog as it was, and nothing else. (Catalogs are compared
// whole but not printed: a failure would print megabytes.)
void expectOldCatalogAlone(const std::string& folder) {
    const std::string now = readFile(folder + "/base.txt");
    EXPECT_TRUE(now == kOld) << "the old catalog was changed: " << now.size() << " bytes now, "
                             << kOld.size() << " before";
    EXPECT_EQ(listFolder(folder), "base.txt");
}

bool isRoot() {
    return ::geteuid() == 0;
}

// --- Read-only file -------------------------------------------------------------------------

TEST(ReadOnlyCatalog, RewriteGivesCode5AndTouchesNothing) {
    // Without any write bit the file is read-only for root too.
    for (mode_t mode : {0444, 0400, 0555, 0000}) {
        SCOPED_TRACE(std::to_string(mode));
        TempDir dir;
        writeFile(dir.file("base.txt"), kOld);
        ::chmod(dir.file("base.txt").c_str(), mode);
        Writer w(dir.file("base.txt"));
        const int fds = testsupport::openDescriptorCount();

        EXPECT_EQ(w.rewrite(), 5);
        ::chmod(dir.file("base.txt").c_str(), 0644);
        expectOldCatalogAlone(dir.path());
        EXPECT_EQ(testsupport::openDescriptorCount(), fds);

        // Once writable again, the same catalog writes: nothing of the refusal lingers.
        EXPECT_EQ(w.rewrite(), 0);
        EXPECT_EQ(readFile(dir.file("base.txt")), catalogBytes(kNew));
    }
}

// --- As an ordinary user --------------------------------------------------------------------

struct UserCase {
    const char* name;
    bool fileOfAnotherUser; // the catalog belongs to root (needs root to set up)
    bool fileExists;
    mode_t fileMode;
    mode_t folderMode;
    bool createEmpty; // the operation: loading's creation of an empty file, or a rewrite
    int code;
};
void PrintTo(const UserCase& c, std::ostream* os) {
    *os << c.name;
}

class OrdinaryUser : public ::testing::TestWithParam<UserCase> {};

// Permission bits do not stop root, so as root the attempt runs in a child that has given
// root up; as any other user it runs as that user.
TEST_P(OrdinaryUser, PermissionsDecide) {
    const UserCase& uc = GetParam();
    if (uc.fileOfAnotherUser && !isRoot())
        GTEST_SKIP() << "needs root to give the catalog to another user";
    TempDir dir;
    const std::string path = dir.file("base.txt");
    if (uc.fileExists) {
        writeFile(path, kOld);
        ::chmod(path.c_str(), uc.fileMode);
    }
    if (isRoot()) {
        const uid_t u = testsupport::kUnprivilegedUid;
        const gid_t g = testsupport::kUnprivilegedGid;
        if (::chown(dir.path().c_str(), u, g) != 0 ||
            (uc.fileExists && !uc.fileOfAnotherUser && ::chown(path.c_str(), u, g) != 0))
            GTEST_SKIP() << "cannot give the test folder to an ordinary user";
    }
    ::chmod(dir.path().c_str(), uc.folderMode);
    Writer w(path);

    enum { kCannotDropRoot = 200, kFolderOutOfReach, kOddCode };
    const int status = testsupport::runForked([&] {
        if (isRoot() && !testsupport::becomeUnprivileged())
            return int(kCannotDropRoot);
        if (::access(dir.path().c_str(), X_OK) != 0)
            return int(kFolderOutOfReach);
        const int code =
            uc.createEmpty ? ioErrorCodeOf([&] { w.c.createEmptyFile(); }) : w.rewrite();
        return code < kCannotDropRoot ? code : int(kOddCode);
    });
    ::chmod(dir.path().c_str(), 0755);
    if (status == kCannotDropRoot)
        GTEST_SKIP() << "could not give up root in a child process";
    if (status == kFolderOutOfReach)
        GTEST_SKIP() << "an ordinary user cannot reach the temporary folder " << dir.path();
    EXPECT_EQ(status, uc.code);
    if (uc.code == 0)
        EXPECT_EQ(readFile(path), uc.createEmpty ? "" : catalogBytes(kNew));
    else if (uc.fileExists)
        expectOldCatalogAlone(dir.path());
    else
        EXPECT_EQ(listFolder(dir.path()), "");
}

const UserCase kUserCases[] = {
    // The first shows that the child can write at all, so the refusals below are real.
    {"WritableFileAndFolder", false, true, 0644, 0755, false, 0},
    {"ReadOnlyFile", false, true, 0444, 0755, false, 5},
    {"ReadOnlyFolder", false, true, 0644, 0555, false, 5},
    // The folder would let the file be replaced, but the file itself is not ours to write.
    {"FileOfAnotherUser", true, true, 0644, 0777, false, 5},
    {"CreateInReadOnlyFolder", false, false, 0, 0555, true, 5},
    {"CreateInWritableFolder", false, false, 0, 0755, true, 0},
};

INSTANTIATE_TEST_SUITE_P(Permissions, OrdinaryUser, ::testing::ValuesIn(kUserCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Read-only file system -------------------------------------------------------------------

TEST(ReadOnlyFileSystem, StopsRootToo) {
    if (!isRoot())
        GTEST_SKIP() << "mounting a file system needs root (OrdinaryUser covers read-only folders)";
    TempDir dir;
    const std::string folder = dir.file("ro");
    ::mkdir(folder.c_str(), 0755);
    testsupport::TmpfsMount fs(folder, "size=1m,mode=0755");
    if (!fs.mounted())
        GTEST_SKIP() << fs.error() << " (OrdinaryUser covers read-only folders)";
    writeFile(folder + "/base.txt", kOld);
    ::mkdir((folder + "/empty").c_str(), 0755);
    if (!fs.remountReadOnly())
        GTEST_SKIP() << "remounting read-only failed";

    Writer w(folder + "/base.txt");
    EXPECT_EQ(w.rewrite(), 5);
    EXPECT_EQ(readFile(folder + "/base.txt"), kOld);
    EXPECT_EQ(listFolder(folder), "base.txt empty");

    catalog::Catalog c;
    c.BasePath = folder + "/empty/base.txt";
    EXPECT_EQ(ioErrorCodeOf([&] { c.createEmptyFile(); }), 5);
    EXPECT_EQ(listFolder(folder + "/empty"), "");

    // Reading is still fine.
    catalog::Catalog reader;
    testsupport::loadCatalogFile(reader, folder + "/base.txt");
    EXPECT_EQ(reader.records.recordCount(), 5);
}

// --- Another program holds the file ----------------------------------------------------------

TEST(HeldByAnotherProgram, LocksAreHonoured) {
    const struct {
        const char* name;
        int lock;
        bool loading; // else a rewrite
        int code;
    } cases[] = {
        {"writer blocks a rewrite", LOCK_EX, false, 32},
        {"reader blocks a rewrite", LOCK_SH, false, 32},
        {"writer blocks loading", LOCK_EX, true, 32},
        {"readers share", LOCK_SH, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("base.txt");
        writeFile(path, kOld);
        Writer w(path);
        catalog::Catalog reader;
        {
            testsupport::HeldLock other(path, c.lock);
            ASSERT_TRUE(other.held()) << other.error();
            const int code =
                c.loading ? ioErrorCodeOf([&] { testsupport::loadCatalogFile(reader, path); })
                          : w.rewrite();
            EXPECT_EQ(code, c.code);
            expectOldCatalogAlone(dir.path());
        }
        if (c.loading && c.code != 0) {
            // Nothing was read, so writing this catalog back would empty the file: it
            // refuses, even now that the other program has let go.
            EXPECT_FALSE(reader.complete());
            EXPECT_EQ(reader.records.rowCount(), 2);
            EXPECT_EQ(reader.CurRow, 1);
            EXPECT_THROW(testsupport::rewrite(reader, 0), platform::Exception);
            expectOldCatalogAlone(dir.path());
        } else if (c.loading) {
            EXPECT_EQ(reader.records.recordCount(), 5);
        } else {
            EXPECT_EQ(w.rewrite(), 0) << "the refused rewrite left something holding the file";
            EXPECT_EQ(readFile(path), catalogBytes(kNew));
        }
    }
}

// --- Full disk ------------------------------------------------------------------------------

TEST(FullDisk, SmallTmpfsGivesCode112AndKeepsTheOldCatalog) {
    if (!isRoot())
        GTEST_SKIP() << "mounting a file system needs root (InjectedFailure covers a full disk)";
    TempDir dir;
    const std::string folder = dir.file("small");
    ::mkdir(folder.c_str(), 0755);
    testsupport::TmpfsMount fs(folder, "size=64k,mode=0755");
    if (!fs.mounted())
        GTEST_SKIP() << fs.error() << " (InjectedFailure covers a full disk)";
    writeFile(folder + "/base.txt", kOld);

    catalog::Catalog c;
    c.BasePath = folder + "/base.txt";
    for (const auto& r : fullWidthRecords(1000)) // 167 000 bytes, more than the disk holds
        c.records.append(r);
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); }), 112);
    expectOldCatalogAlone(folder);

    // The space the failed attempt took is free again: a catalog that fits is written.
    while (c.records.recordCount() > 100)
        c.records.remove(c.records.recordCount());
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); }), 0);
    EXPECT_TRUE(readFile(folder + "/base.txt") == catalogBytes(fullWidthRecords(100)));
    EXPECT_EQ(listFolder(folder), "base.txt");
}

// --- Failing system calls, injected into a child process -------------------------------------

// The code in the tool's "EInOutError <code>: <text>" report, 0 when there is none.
int reportedCode(const std::string& err) {
    std::smatch m;
    return std::regex_search(err, m, std::regex("EInOutError (\\d+)")) ? std::stoi(m[1]) : 0;
}

struct Injected {
    const char* name;
    const char* call;
    int after;
    int err;
    const char* match;
    int code;
    bool newInPlace;     // the failure came after the new catalog took the old one's place
    long long room = -1; // for write: the free space of the disk, in bytes
};
void PrintTo(const Injected& c, std::ostream* os) {
    *os << c.name;
}

class InjectedFailure : public ::testing::TestWithParam<Injected> {};

constexpr int kInjectedRecords = catalog::kMaxRecords; // 1.6 MB, more than one write's worth

TEST_P(InjectedFailure, LeavesOneWholeCatalogAndNoTemporaryFile) {
    SKIP_WITHOUT_REWRITE_HELPERS();
    const Injected& c = GetParam();
    TempDir dir;
    writeFile(dir.file("base.txt"), kOld);

    const auto result = testsupport::runProgram(
        {testsupport::rewriteToolPath(), dir.path(), std::to_string(kInjectedRecords)},
        testsupport::injection(c.call, c.after, c.err, c.match, c.room));

    EXPECT_EQ(result.exitCode, c.code == 0 ? 0 : 2) << result.err;
    EXPECT_EQ(reportedCode(result.err), c.code) << result.err;
    if (c.newInPlace) {
        EXPECT_TRUE(readFile(dir.file("base.txt")) ==
                    catalogBytes(fullWidthRecords(kInjectedRecords)))
            << "the new catalog is not whole";
        EXPECT_EQ(listFolder(dir.path()), "base.txt");
    } else {
        expectOldCatalogAlone(dir.path());
    }
}

const Injected kInjected[] = {
    // With nothing chosen the preloaded library changes nothing: the others are real.
    {"NothingChosen", "", 0, 0, "", 0, true},
    {"FirstWriteDiskFull", "write", 0, ENOSPC, "base.txt", 112, false},
    // A disk with a little room: the writes that fit are cut short, the next one fails.
    {"DiskFullMidLine", "write", 0, ENOSPC, "base.txt", 112, false, 3 * 167 + 80},
    {"DiskFullAfter1MB", "write", 0, ENOSPC, "base.txt", 112, false, 1 << 20},
    {"OneByteShort", "write", 0, ENOSPC, "base.txt", 112, false, 167LL * catalog::kMaxRecords - 1},
    // Exactly enough room: the short writes are finished and the catalog is whole.
    {"ExactlyEnoughRoom", "write", 0, ENOSPC, "base.txt", 0, true, 167LL * catalog::kMaxRecords},
    {"WriteOverQuota", "write", 0, EDQUOT, "base.txt", 112, false, 200000},
    {"WriteDeviceError", "write", 0, EIO, "base.txt", 1117, false},
    {"FileSyncDeviceError", "fsync", 0, EIO, "base.txt", 1117, false},
    // Network file systems may only find out at the sync that the space is gone.
    {"FileSyncDiskFull", "fsync", 0, ENOSPC, "base.txt", 112, false},
    {"RenameRefused", "rename", 0, EPERM, "base.txt", 5, false},
    {"RenameDeviceError", "rename", 0, EIO, "base.txt", 1117, false},
    // The second sync is the folder's, after the rename: the new catalog is in place, but
    // the user hears that it may not survive a power cut.
    {"FolderSyncDeviceError", "fsync", 1, EIO, "", 1117, true},
};

INSTANTIATE_TEST_SUITE_P(SystemCalls, InjectedFailure, ::testing::ValuesIn(kInjected),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(FolderSyncFails, TheNewFileIsStillTheOneThisCopyWrote) {
    // The sync of the folder comes after the rename: the new catalog is in place, and the
    // user hears that it may not survive a power cut. It stays this copy's version, so the
    // next Add writes it again rather than take it for another program's.
    SKIP_WITHOUT_REWRITE_HELPERS();
    TempDir dir;
    writeFile(dir.file("base.txt"), kOld);
    auto env = testsupport::injection("fsync", 1, EIO, "");
    env.push_back("FAILINJECT_TIMES=1");
    const auto result = testsupport::runProgram(
        {testsupport::rewriteToolPath(), "again", dir.path(), "5"}, env);
    const auto lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out << result.err;
    EXPECT_EQ(lines[0], "rewrite error 1117");
    EXPECT_NE(result.err.find("CatalogNotDurable 1117"), std::string::npos) << result.err;
    EXPECT_EQ(lines[1], "writable");
    EXPECT_EQ(lines[2], "rewrite ok");
    EXPECT_TRUE(readFile(dir.file("base.txt")) == catalogBytes(fullWidthRecords(6)));
    EXPECT_EQ(listFolder(dir.path()), "base.txt");
}

TEST(LoadingFailsPartWay, KeepsCompleteRowsAndRefusesToRewrite) {
    SKIP_WITHOUT_REWRITE_HELPERS();
    TempDir dir;
    const auto records = fullWidthRecords(1000);
    const std::string bytes = catalogBytes(records);
    writeFile(dir.file("base.txt"), bytes);
    // Last written an hour ago: its stamp alone then says that nothing changed it since it
    // was read, so the rewrite reads nothing more, and only loading meets the failure.
    const struct timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("base.txt").c_str(), anHourAgo, 0), 0);

    int previous = -1;
    for (int after = 0; after <= 4; ++after) {
        SCOPED_TRACE("reads that succeed: " + std::to_string(after));
        // The file comes in several pieces, each ending inside a line, however much the
        // program asks for at once.
        auto env = testsupport::injection("read", after, EIO, "base.txt");
        env.push_back("FAILINJECT_PIECE=65536");
        const auto result =
            testsupport::runProgram({testsupport::rewriteToolPath(), "load", dir.path()}, env);
        const auto lines = linesOf(result.out);
        const auto at = [&](int i) { return lines[static_cast<std::size_t>(i)]; };
        ASSERT_GE(lines.size(), 3u) << result.out << result.err;

        int n = -1, rows = -1, curRow = -1;
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "records %d rows %d currow %d", &n, &rows, &curRow),
                  3);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(n) + 3);
        EXPECT_EQ(rows, n + 2);
        EXPECT_EQ(curRow, n + 1);
        // Every record kept is whole: the line cut by the failure was not loaded.
        for (int r = 1; r <= n; ++r)
            ASSERT_EQ(at(r),
                      "record " + catalog::catalogLine(records[static_cast<std::size_t>(r) - 1]))
                << r;

        const bool failed = at(n + 1) != "load ok";
        if (failed) {
            EXPECT_EQ(at(n + 1), "load error " + std::to_string(1117));
            EXPECT_EQ(at(n + 2), "rewrite refused");
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_GT(n, previous) << "a later failure kept no more records";
        } else {
            // Reading got to the end before the failure was due.
            EXPECT_EQ(n, 1000);
            EXPECT_EQ(at(n + 2), "rewrite ok");
        }
        if (after == 0) {
            EXPECT_EQ(n, 0);
        }
        previous = n;
        EXPECT_TRUE(readFile(dir.file("base.txt")) == bytes);
        EXPECT_EQ(listFolder(dir.path()), "base.txt");
    }
}

// --- Killed in the middle of a rewrite ------------------------------------------------------

TEST(KilledMidRewrite, CatalogIsTheOldOrTheNewOneWhole) {
    SKIP_WITHOUT_REWRITE_HELPERS();
    const std::string tool = testsupport::rewriteToolPath();
    const int count = catalog::kMaxRecords;
    const std::string old = catalogBytes(fullWidthRecords(1234, 1));
    // The tool alternates between two versions of its records.
    const std::string first = catalogBytes(fullWidthRecords(count, 0));
    const std::string second = catalogBytes(fullWidthRecords(count, 1));

    // How long one run takes here, only to spread the kills over a few rewrites.
    TempDir probe;
    const auto start = std::chrono::steady_clock::now();
    const auto run = testsupport::runProgram({tool, probe.path(), std::to_string(count)});
    const auto oneRun = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(readFile(probe.file("base.txt")) == first);

    // The moments of the kills, as parts of three runs, come from a seed that is printed;
    // BRELVO_KILL_SEED=<seed> gives the same moments again (as far as the machine's speed
    // allows, since a run's length is measured anew).
    const char* given = std::getenv("BRELVO_KILL_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                                : std::random_device{}();
    std::printf("killed mid-rewrite: seed %u (BRELVO_KILL_SEED=%u repeats it)\n", seed, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> part(0.0, 3.0);
    const auto runMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(oneRun).count();
    const auto moment = [&] {
        return static_cast<long long>(part(random) * static_cast<double>(runMicroseconds));
    };

    int leftovers = 0, sawOld = 0, sawNew = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        writeFile(dir.file("base.txt"), old);
        const pid_t child =
            testsupport::startProgram({tool, dir.path(), std::to_string(count), "1000"});
        std::this_thread::sleep_for(std::chrono::microseconds(moment()));
        ::kill(child, SIGKILL);
        testsupport::waitForChild(child);

        const std::string now = readFile(dir.file("base.txt"));
        const bool whole = now == old || now == first || now == second;
        EXPECT_TRUE(whole) << "base.txt holds " << now.size() << " bytes of a torn catalog";
        (now == old ? sawOld : sawNew) += 1;

        // The program cannot clean up after SIGKILL: its temporary file may stay behind.
        // It must not get in the way of the next loading, and the next rewrite removes it.
        leftovers += listFolder(dir.path()) != "base.txt";
        catalog::Catalog c;
        testsupport::loadCatalogFile(c, dir.file("base.txt"));
        EXPECT_EQ(c.records.recordCount(), now == old ? 1234 : count);
        c.records.remove(1);
        EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); }), 0);
        EXPECT_EQ(listFolder(dir.path()), "base.txt") << "the next rewrite left files behind";
    }
    std::printf(
        "killed mid-rewrite: old catalog %d, new catalog %d, temporary file left %d of 10\n",
        sawOld, sawNew, leftovers);
}

} // namespace
