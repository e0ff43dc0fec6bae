// base.bak on Windows while other programs have the catalog or the backup open, in each way
// of sharing them: after every save base.bak holds the catalog as the run found it, or the
// user hears that it does not; it is never a name of the live catalog, and no temporary
// file stays in the folder.

#include <string>

#include <gtest/gtest.h>

#include "catalog.h"
#include "heldfile_windows.h"
#include "platform/files.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using testsupport::catalogBytes;
using testsupport::fullWidthRecords;
using testsupport::HeldOpen;
using testsupport::Holding;
using testsupport::ioErrorCodeOf;
using testsupport::kHoldings;
using testsupport::listFolder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kAtStart = catalogBytes(fullWidthRecords(5, 1));
const std::string kYesterday = "yesterday's backup";

// A catalog folder with an earlier run's backup, loaded as the main window loads it.
struct CatalogRun {
    TempDir dir;
    catalog::Catalog c;
    CatalogRun() {
        writeFile(catalogPath(), kAtStart);
        writeFile(backupPath(), kYesterday);
        c.BackupPath = backupPath();
        testsupport::loadCatalogFile(c, catalogPath());
    }
    std::string catalogPath() const { return dir.file("base.txt"); }
    std::string backupPath() const { return dir.file("base.bak"); }
    // An Add: one more record in memory, then the rewrite; the code of its failure or 0.
    int add() {
        c.records.append(testsupport::fullWidthRecord(c.records.recordCount() + 1, 0));
        return ioErrorCodeOf([&] { c.rewrite(c.records.recordCount()); });
    }
    std::string written() const { return catalogBytes(recordsInMemory()); }
    std::vector<catalog::Record> recordsInMemory() const {
        std::vector<catalog::Record> records;
        for (int r = 1; r <= c.records.recordCount(); ++r)
            records.emplace_back(c.records.row(r));
        return records;
    }
    void expectTidy() const {
        EXPECT_FALSE(platform::sameFile(backupPath(), catalogPath())) << "base.bak is base.txt";
        EXPECT_EQ(listFolder(dir.path()), "base.bak base.txt") << "a temporary file was left";
    }
};

bool haveHolder() {
    return !testsupport::holdFilePath().empty();
}

class HeldForAMoment : public ::testing::TestWithParam<Holding> {};

TEST_P(HeldForAMoment, TheCatalogTheSaveWaitsAndKeepsTheCatalogAsReadInBaseBak) {
    ASSERT_TRUE(haveHolder()) << "BRELVO_HOLD_FILE is not set (run through ctest)";
    const Holding& h = GetParam();
    CatalogRun run;
    HeldOpen holder(run.catalogPath(), h.access, h.share, 300);
    ASSERT_TRUE(holder.held()) << holder.error();
    ASSERT_EQ(run.add(), 0);
    EXPECT_TRUE(readFile(run.catalogPath()) == run.written());
    EXPECT_TRUE(readFile(run.backupPath()) == kAtStart) << "base.bak is not the catalog as read";
    run.expectTidy();
}

TEST_P(HeldForAMoment, TheBackupTheSaveWaitsForItAndReplacesIt) {
    ASSERT_TRUE(haveHolder()) << "BRELVO_HOLD_FILE is not set (run through ctest)";
    const Holding& h = GetParam();
    CatalogRun run;
    HeldOpen holder(run.backupPath(), h.access, h.share, 300);
    ASSERT_TRUE(holder.held()) << holder.error();
    ASSERT_EQ(run.add(), 0);
    EXPECT_TRUE(readFile(run.catalogPath()) == run.written());
    EXPECT_TRUE(readFile(run.backupPath()) == kAtStart) << "base.bak is not the catalog as read";
    run.expectTidy();
}

INSTANTIATE_TEST_SUITE_P(Files, HeldForAMoment, ::testing::ValuesIn(kHoldings),
                         [](const auto& info) { return std::string(info.param.name); });

class HeldThroughout : public ::testing::TestWithParam<Holding> {};

// The save fails with 32 and leaves every file as it was: base.bak least of all may change
// before the new catalog is in place.
TEST_P(HeldThroughout, TheCatalogAFailedSaveLeavesBaseBakAsItWas) {
    ASSERT_TRUE(haveHolder()) << "BRELVO_HOLD_FILE is not set (run through ctest)";
    const Holding& h = GetParam();
    CatalogRun run;
    {
        HeldOpen holder(run.catalogPath(), h.access, h.share);
        ASSERT_TRUE(holder.held()) << holder.error();
        EXPECT_EQ(run.add(), 32);
        EXPECT_TRUE(readFile(run.backupPath()) == kYesterday) << "base.bak changed";
        run.expectTidy();
    }
    EXPECT_TRUE(readFile(run.catalogPath()) == kAtStart);
    // Once the other program has let go, the next save keeps the catalog as read.
    ASSERT_EQ(run.add(), 0);
    EXPECT_TRUE(readFile(run.catalogPath()) == run.written());
    EXPECT_TRUE(readFile(run.backupPath()) == kAtStart);
    run.expectTidy();
}

INSTANTIATE_TEST_SUITE_P(Files, HeldThroughout, ::testing::ValuesIn(kHoldings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
