// The catalog on disks of other kinds than the system's own: a USB stick in FAT or exFAT,
// where the portable program lives with its catalog (no owners, no permission bits, times
// in two seconds), and a file system that keeps times in whole seconds. Each test makes its
// disk in an image and mounts it for real.

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "core/exportpage.h"
#include "process.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using testsupport::catalogBytes;
using testsupport::DiskImage;
using testsupport::fullWidthRecord;
using testsupport::fullWidthRecords;
using testsupport::ioErrorCodeOf;
using testsupport::listFolder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// A fresh folder with a disk of the test's kind made in an image and mounted on it, or the
// test skips (no root, no FUSE, no loop devices) or fails (the disk could not be made). The
// disk is unmounted before the folder is removed (members end in reverse order).
template <class Base>
class OnADisk : public Base {
protected:
    explicit OnADisk(DiskImage::Kind kind) : disk(madeFolder(folder), kind) {}

    void SetUp() override {
        if (!disk.mounted()) {
            if (disk.unavailable())
                GTEST_SKIP() << disk.error();
            FAIL() << disk.error();
        }
    }

    static std::string madeFolder(const std::string& path) {
        testsupport::makeFolder(path);
        return path;
    }

    TempDir dir;
    const std::string folder = dir.file("disk");
    DiskImage disk;
    const std::string path = folder + "/base.txt";
};

struct StickCase {
    const char* name;
    DiskImage::Kind kind;
    bool namesBeyondAscii; // whether the driver makes files with Cyrillic names
};
void PrintTo(const StickCase& c, std::ostream* os) {
    *os << c.name;
}

class UsbStick : public OnADisk<::testing::TestWithParam<StickCase>> {
protected:
    UsbStick() : OnADisk(GetParam().kind) {}
};

TEST_P(UsbStick, AddChangeDeleteExportAndTwoCopies) {
    auto records = fullWidthRecords(3);
    writeFile(path, catalogBytes(records));

    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    ASSERT_EQ(c.records.recordCount(), 3);
    // Add.
    c.records.append(fullWidthRecord(4));
    records.push_back(fullWidthRecord(4));
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); }), 0);
    EXPECT_TRUE(readFile(path) == catalogBytes(records));
    // Change: the same size, within the same two seconds as the Add.
    c.records.replace(2, fullWidthRecord(2, 1));
    records[1] = fullWidthRecord(2, 1);
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); }), 0);
    EXPECT_TRUE(readFile(path) == catalogBytes(records));
    // Delete.
    c.records.remove(1);
    records.erase(records.begin());
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].Num = std::to_string(i + 1);
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); }), 0);
    EXPECT_TRUE(readFile(path) == catalogBytes(records));
    EXPECT_EQ(listFolder(folder), "base.txt");

    // The export page beside it. fusefat makes no file whose name goes beyond ASCII (it
    // says EPERM): there the export is refused as on a read-only disk, and leaves nothing.
    const std::string page = folder + "/" + exportpage::kPageFileName;
    const int exported =
        ioErrorCodeOf([&] { exportpage::writePage(page, c.records, "01.02.2003", path); });
    std::string expectedFiles = "base.txt";
    if (GetParam().namesBeyondAscii) {
        EXPECT_EQ(exported, 0);
        EXPECT_EQ(readFile(page), exportpage::pageText(c.records, "01.02.2003"));
        expectedFiles += " " + std::string(exportpage::kPageFileName);
    } else {
        EXPECT_EQ(exported, 5);
    }
    EXPECT_EQ(listFolder(folder), expectedFiles);

    // A second copy that read the catalog before this one's Change of the same size, in the
    // same two seconds, must not overwrite it.
    catalog::Catalog other;
    testsupport::loadCatalogFile(other, path);
    c.records.replace(1, fullWidthRecord(1, 1));
    records[0] = fullWidthRecord(1, 1);
    records[0].Num = "1";
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); }), 0);
    const std::string theirs = readFile(path);
    EXPECT_TRUE(theirs == catalogBytes(records));
    EXPECT_EQ(other.whyNotWritable(), testsupport::refusalOf(catalog::Refusal::Kind::Changed));
    other.records.append(fullWidthRecord(9));
    EXPECT_THROW(testsupport::rewrite(other, other.records.recordCount()), platform::VersionChanged);
    EXPECT_TRUE(readFile(path) == theirs);
    EXPECT_EQ(listFolder(folder), expectedFiles);
}

const StickCase kSticks[] = {
    {"Fat", DiskImage::Kind::Fat, false},
    {"Exfat", DiskImage::Kind::Exfat, true},
};

INSTANTIATE_TEST_SUITE_P(Disks, UsbStick, ::testing::ValuesIn(kSticks),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Times in whole seconds -----------------------------------------------------------------

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st;
}

bool sameStamp(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Another program writes into the file itself, keeping its identity and size.
void editInPlace(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

class OneSecondTimes : public OnADisk<::testing::Test> {
protected:
    OneSecondTimes() : OnADisk(DiskImage::Kind::Ext2OneSecond) {}
};

TEST_F(OneSecondTimes, AnEditInTheSameSecondAsTheSaveIsSeen) {
    writeFile(path, catalogBytes(fullWidthRecords(3)));
    const std::string theirs = catalogBytes(fullWidthRecords(3, 1));

    // The edit must fall into the second of the save, so that the stamp stays as the save
    // left it; a second that ticks in between makes another try.
    bool sameSecond = false;
    for (int attempt = 0; attempt < 10 && !sameSecond; ++attempt) {
        writeFile(path, catalogBytes(fullWidthRecords(3)));
        catalog::Catalog c;
        testsupport::loadCatalogFile(c, path);
        c.records.replace(3, fullWidthRecord(3, 1));
        ASSERT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); }), 0);
        const struct stat saved = statOf(path);
        editInPlace(path, theirs);
        sameSecond = sameStamp(saved, statOf(path));
        if (!sameSecond)
            continue;
        EXPECT_EQ(c.whyNotWritable(), testsupport::refusalOf(catalog::Refusal::Kind::Changed));
        c.records.append(fullWidthRecord(4));
        EXPECT_THROW(testsupport::rewrite(c, c.records.recordCount()), platform::VersionChanged);
        EXPECT_TRUE(readFile(path) == theirs) << "the other program's edit was overwritten";
    }
    ASSERT_TRUE(sameSecond) << "no edit fell into the second of the save";
}

TEST_F(OneSecondTimes, ATouchChangesNothingThatASaveWouldLose) {
    writeFile(path, catalogBytes(fullWidthRecords(3)));
    catalog::Catalog c;
    testsupport::loadCatalogFile(c, path);
    // touch base.txt, a few seconds later: the time changes, the bytes stay.
    const struct timespec later[2] = {{::time(nullptr) + 5, 0}, {::time(nullptr) + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    EXPECT_EQ(c.whyNotWritable(), catalog::Refusal{});
    c.records.append(fullWidthRecord(4));
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); }), 0);
    EXPECT_TRUE(readFile(path) == catalogBytes(fullWidthRecords(4)));
    // And the copy goes on writing.
    c.records.append(fullWidthRecord(5));
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); }), 0);
    EXPECT_TRUE(readFile(path) == catalogBytes(fullWidthRecords(5)));
}

} // namespace
