// A catalog file that others touch too: another copy of the program rewriting it, a second
// copy starting at the same time, a symbolic link in its place, a file owned by someone
// else, and files written by other systems.

#include <string>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "platform/files.h"
#include "process.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using testsupport::catalogBytes;
using testsupport::fullWidthRecord;
using testsupport::fullWidthRecords;
using testsupport::listFolder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Another copy of the program rewriting the catalog in the folder, in a process of its own.
void anotherCopyWrites(const std::string& folder, int records) {
    const std::string tool = testsupport::rewriteToolPath();
    ASSERT_FALSE(tool.empty()) << "BRELVO_REWRITE_TOOL is not set (run through ctest)";
    const auto result = testsupport::runProgram({tool, folder, std::to_string(records)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
}

// --- Two copies on one folder ----------------------------------------------------------

TEST(TwoCopies, ACopyDoesNotOverwriteWhatAnotherWroteAfterItRead) {
    TempDir dir;
    const std::string path = dir.file("base.txt");
    writeFile(path, catalogBytes(fullWidthRecords(2)));

    catalog::Catalog earlier; // started before the other copy wrote
    testsupport::loadCatalogFile(earlier, path);
    EXPECT_EQ(earlier.whyNotWritable(), catalog::Refusal{});
    anotherCopyWrites(dir.path(), 3);
    const std::string theirs = readFile(path);
    ASSERT_EQ(theirs, catalogBytes(fullWidthRecords(3)));

    EXPECT_EQ(earlier.whyNotWritable(), testsupport::refusalOf(catalog::Refusal::Kind::Changed));
    earlier.records.append(fullWidthRecord(3, 1));
    EXPECT_THROW(testsupport::rewrite(earlier, earlier.records.recordCount()), platform::VersionChanged);
    EXPECT_EQ(readFile(path), theirs);
    EXPECT_EQ(listFolder(dir.path()), "base.txt");
    EXPECT_FALSE(earlier.BaseFile.isOpen());
    // It stays refused: the copy must be reopened to see the other's records.
    EXPECT_THROW(testsupport::rewrite(earlier, earlier.records.recordCount()), platform::VersionChanged);

    // A copy that reads the file now may write it.
    catalog::Catalog later;
    testsupport::loadCatalogFile(later, path);
    later.records.append(fullWidthRecord(4, 1));
    testsupport::rewrite(later, later.records.recordCount());
    EXPECT_EQ(later.records.recordCount(), 4);
    EXPECT_EQ(readFile(path).size(), 4u * 167);
}

TEST(TwoCopies, ACopyGoesOnWritingWhatItWroteItself) {
    TempDir dir;
    const std::string path = dir.file("base.txt");
    writeFile(path, "");
    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    for (int n = 1; n <= 5; ++n) {
        c.records.append(fullWidthRecord(n));
        testsupport::rewrite(c, c.records.recordCount());
        EXPECT_EQ(c.whyNotWritable(), catalog::Refusal{});
    }
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(5)));
}

TEST(TwoCopies, AChangeInPlaceOfTheSameSizeIsSeenToo) {
    // An editor that writes into the file itself keeps the file's identity and size.
    TempDir dir;
    const std::string path = dir.file("base.txt");
    writeFile(path, catalogBytes(fullWidthRecords(2)));
    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    ::usleep(10000); // a later time of the last write, also on coarse clocks
    writeFile(path, catalogBytes(fullWidthRecords(2, 1)));
    EXPECT_THROW(testsupport::rewrite(c, c.records.recordCount()), platform::VersionChanged);
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(2, 1)));
}

TEST(TwoCopies, ATouchThatLeavesTheBytesDoesNotStopTheNextSave) {
    TempDir dir;
    const std::string path = dir.file("base.txt");
    writeFile(path, catalogBytes(fullWidthRecords(2)));
    const struct timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0), 0);
    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0); // touch base.txt
    EXPECT_EQ(c.whyNotWritable(), catalog::Refusal{});
    c.records.append(fullWidthRecord(3));
    testsupport::rewrite(c, 3);
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(3)));

    // A touch after an edit of the same size is still an edit.
    catalog::Catalog other;
    testsupport::loadCatalogFile(other, path);
    writeFile(path, catalogBytes(fullWidthRecords(3, 1)));
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0), 0);
    EXPECT_EQ(other.whyNotWritable(), testsupport::refusalOf(catalog::Refusal::Kind::Changed));
    EXPECT_THROW(testsupport::rewrite(other, 3), platform::VersionChanged);
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(3, 1)));
}

TEST(TwoCopies, AFileDeletedMeanwhileIsWrittenAnewFromMemory) {
    TempDir dir;
    const std::string path = dir.file("base.txt");
    writeFile(path, catalogBytes(fullWidthRecords(2)));
    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(c.whyNotWritable(), catalog::Refusal{}); // nothing on disk to lose
    testsupport::rewrite(c, c.records.recordCount());
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(2)));
}

TEST(TwoCopies, TheSecondToStartWithoutAFileDoesNotEmptyTheFirstOnes) {
    TempDir dir;
    const std::string path = dir.file("base.txt");
    catalog::Catalog first;
    catalog::Catalog second;
    first.BasePath = second.BasePath = path;
    // Both found no file; the first creates it and stores a record before the second
    // gets to create it.
    EXPECT_TRUE(first.createEmptyFile());
    EXPECT_EQ(readFile(path), "");
    first.records.append(fullWidthRecord(1));
    testsupport::rewrite(first, 1);
    EXPECT_FALSE(second.createEmptyFile());
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(1)));
    second.CurRow = 1;
    second.loadRecords();
    EXPECT_EQ(second.records.recordCount(), 1);
}

// --- A symbolic link in place of the catalog ---------------------------------------------

struct LinkedCatalog {
    TempDir dir;
    std::string link = dir.file("program/base.txt");
    std::string target = dir.file("data/base.txt");
    // The link points at data/base.txt, relative to its own folder or by its full path.
    explicit LinkedCatalog(bool absolute = false, const std::string& to = "base.txt") {
        ::mkdir(dir.file("program").c_str(), 0755);
        ::mkdir(dir.file("data").c_str(), 0755);
        const std::string text = absolute ? dir.file("data/" + to) : "../data/" + to;
        EXPECT_EQ(::symlink(text.c_str(), link.c_str()), 0);
    }
    bool linkIsALink() const {
        struct stat st {};
        return ::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
};

TEST(SymbolicLink, TheLinksTargetIsReplacedInItsFolderAndTheLinkStays) {
    for (bool absolute : {false, true}) {
        SCOPED_TRACE(absolute ? "absolute link" : "relative link");
        LinkedCatalog c(absolute);
        writeFile(c.target, catalogBytes(fullWidthRecords(2)));
        ::chmod(c.target.c_str(), 0640);

        catalog::Catalog cat;
        testsupport::loadCatalogFile(cat, c.link);
        ASSERT_EQ(cat.records.recordCount(), 2);
        cat.records.append(fullWidthRecord(3));
        testsupport::rewrite(cat, cat.records.recordCount());
        EXPECT_TRUE(c.linkIsALink());
        EXPECT_EQ(readFile(c.target), catalogBytes(fullWidthRecords(3)));
        EXPECT_EQ(listFolder(c.dir.file("program")), "base.txt");
        EXPECT_EQ(listFolder(c.dir.file("data")), "base.txt");
        struct stat st {};
        ASSERT_EQ(::stat(c.target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        // The next rewrite goes on through the link.
        cat.records.append(fullWidthRecord(4));
        testsupport::rewrite(cat, cat.records.recordCount());
        EXPECT_EQ(readFile(c.link), catalogBytes(fullWidthRecords(4)));
    }
}

TEST(SymbolicLink, ALinkThatPointsNowhereYetGetsItsFileCreated) {
    LinkedCatalog c;
    catalog::Catalog cat;
    cat.BasePath = c.link;
    EXPECT_FALSE(platform::fileExists(c.link));
    EXPECT_TRUE(cat.createEmptyFile());
    EXPECT_TRUE(c.linkIsALink());
    EXPECT_EQ(readFile(c.target), "");
    cat.records.append(fullWidthRecord(1));
    testsupport::rewrite(cat, 1);
    EXPECT_TRUE(c.linkIsALink());
    EXPECT_EQ(readFile(c.target), catalogBytes(fullWidthRecords(1)));
}

TEST(SymbolicLink, AChainOfLinksIsFollowedToTheEnd) {
    LinkedCatalog c(false, "middle.txt");
    ASSERT_EQ(::symlink("base.txt", c.dir.file("data/middle.txt").c_str()), 0);
    writeFile(c.target, catalogBytes(fullWidthRecords(1)));
    catalog::Catalog cat;
    testsupport::loadCatalogFile(cat, c.link);
    cat.records.append(fullWidthRecord(2));
    testsupport::rewrite(cat, 2);
    EXPECT_TRUE(c.linkIsALink());
    struct stat st {};
    ASSERT_EQ(::lstat(c.dir.file("data/middle.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(c.target), catalogBytes(fullWidthRecords(2)));
}

// --- The owner of the file -----------------------------------------------------------------

TEST(Owner, ARewriteKeepsTheFilesOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    TempDir dir;
    const std::string path = dir.file("base.txt");
    writeFile(path, catalogBytes(fullWidthRecords(1)));
    ASSERT_EQ(::chown(path.c_str(), 1234, 2345), 0);
    ::chmod(path.c_str(), 0664);

    catalog::Catalog c; // run by root, as an administrator might
    testsupport::loadCatalogFile(c, path);
    c.records.append(fullWidthRecord(2));
    testsupport::rewrite(c, 2);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(2)));
}

TEST(Owner, AUserWhoMayNotGiveTheFileAwayStillWritesIt) {
    // The file belongs to another user but its group and mode let this one write it: the
    // new file is this user's (the system allows nothing else), and the write succeeds.
    if (::geteuid() != 0)
        GTEST_SKIP() << "setting up a file of another user needs root";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const std::string path = dir.file("base.txt");
    writeFile(path, catalogBytes(fullWidthRecords(1)));
    ASSERT_EQ(::chown(path.c_str(), 1234, 1234), 0);
    ::chmod(path.c_str(), 0666);

    const int status = testsupport::runForked([&] {
        if (!testsupport::becomeUnprivileged())
            return 10;
        catalog::Catalog c;
        testsupport::loadCatalogFile(c, path);
        c.records.append(fullWidthRecord(2));
        try {
            testsupport::rewrite(c, 2);
        } catch (const platform::Exception&) {
            return 11;
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, testsupport::kUnprivilegedUid);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(2)));
}

TEST(Owner, ASaveByAMemberOfTheFilesGroupKeepsTheGroup) {
    // A folder shared by a group: the catalog belongs to one member, another saves it. The
    // new file can only be the saver's, but it keeps the group and the mode, so the owner
    // may go on writing his catalog.
    if (::geteuid() != 0)
        GTEST_SKIP() << "setting up users and a group needs root";
    constexpr gid_t kShared = 23456;
    constexpr uid_t kOwner = 1234;
    TempDir dir;
    ASSERT_EQ(::chown(dir.path().c_str(), 0, kShared), 0);
    ::chmod(dir.path().c_str(), 0775); // not set-group-ID: the new file takes the saver's group
    const std::string path = dir.file("base.txt");
    writeFile(path, catalogBytes(fullWidthRecords(1)));
    ASSERT_EQ(::chown(path.c_str(), kOwner, kShared), 0);
    ::chmod(path.c_str(), 0664);

    // A member of the group, whose own group is another.
    const auto saveAs = [&](uid_t uid, gid_t gid, int records) {
        return testsupport::runForked([&] {
            const gid_t groups[] = {kShared};
            if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                return 10;
            catalog::Catalog c;
            testsupport::loadCatalogFile(c, path);
            c.records.append(fullWidthRecord(records));
            return testsupport::ioErrorCodeOf([&] { testsupport::rewrite(c, records); });
        });
    };
    EXPECT_EQ(saveAs(testsupport::kUnprivilegedUid, testsupport::kUnprivilegedGid, 2), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, testsupport::kUnprivilegedUid);
    EXPECT_EQ(st.st_gid, kShared);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    // The owner, by his group's write bit.
    EXPECT_EQ(saveAs(kOwner, kOwner, 3), 0);
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(3)));
}

TEST(Owner, ARewriteKeepsAccessControlListsAndOtherAttributes) {
    TempDir dir;
    const std::string path = dir.file("base.txt");
    writeFile(path, catalogBytes(fullWidthRecords(1)));
    ::chmod(path.c_str(), 0640);
    const auto acl = testsupport::runProgram({"setfacl", "-m", "u:12345:rw", path});
    const bool haveAcl = acl.exitCode == 0;
    const bool haveXattr = ::setxattr(path.c_str(), "user.brelvo.note", "kept", 4, 0) == 0;
    if (!haveAcl && !haveXattr)
        GTEST_SKIP() << "this file system keeps neither access control lists nor attributes";
    const auto valueOf = [&](const char* name) {
        std::string value(256, '\0');
        const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
        value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return value;
    };
    const std::string aclBefore = valueOf("system.posix_acl_access");

    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    c.records.append(fullWidthRecord(2));
    testsupport::rewrite(c, 2);
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(2)));
    if (haveAcl) {
        EXPECT_FALSE(aclBefore.empty());
        EXPECT_EQ(valueOf("system.posix_acl_access"), aclBefore);
    }
    if (haveXattr) {
        EXPECT_EQ(valueOf("user.brelvo.note"), "kept");
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // With the list the group bits show its mask, rw: as on the old file.
    EXPECT_EQ(st.st_mode & 0707, 0600u);
}

// --- Files written on other systems --------------------------------------------------------

TEST(OtherSystems, ACatalogWithCrLineEndsKeepsAllItsRecordsOnTheNextRewrite) {
    TempDir dir;
    const std::string path = dir.file("base.txt");
    std::string mac;
    for (const auto& r : fullWidthRecords(3))
        mac += catalog::catalogLine(r) + "\r";
    writeFile(path, mac);
    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    ASSERT_EQ(c.records.recordCount(), 3);
    c.records.append(fullWidthRecord(4));
    testsupport::rewrite(c, 4);
    EXPECT_EQ(readFile(path), catalogBytes(fullWidthRecords(4)));
}

} // namespace
