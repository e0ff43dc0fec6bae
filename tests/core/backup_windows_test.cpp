// base.bak on Windows while other programs have the catalog or the backup open, in each way
// of sharing them: after every save base.bak holds the catalog as the run found it, or the
// user hears that it does not; it is never a name of the live catalog, and no temporary
// file stays in the folder.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalog.h"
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
        return ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); });
    }
    std::string written() const { return catalogBytes(recordsInMemory()); }
    std::vector<catalog::Record> recordsInMemory() const {
        std::vector<catalog::Record> records;
        for (int r = 1; r <= c.records.recordCount(); ++r)
            records.emplace_back(c.records.row(r));
        return records;
    }
    // The file named base.bak now holds the catalog as read. One that cannot be read is the
    // one the other program has open: a new file put in its place could be.
    bool backupIsTheCatalogAsRead() const {
        try {
            return readFile(backupPath()) == kAtStart;
        } catch (const std::exception&) {
            return false;
        }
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

// Another program keeps base.bak open all along: the saves succeed; base.bak is brought up to
// date where Windows lets it be replaced all the same, and where it does not, the user
// hears of it once (at the second save), and the backup is made once the other program has
// let go: at the next save, or at the end of the run.
TEST_P(HeldThroughout, TheBackupTheSavesGoOnAndTheUserHearsOnce) {
    ASSERT_TRUE(haveHolder()) << "BRELVO_HOLD_FILE is not set (run through ctest)";
    const Holding& h = GetParam();
    for (const bool letGoBeforeTheEnd : {false, true}) {
        SCOPED_TRACE(letGoBeforeTheEnd ? "let go before a third save" : "held to the end");
        CatalogRun run;
        std::optional<HeldOpen> holder(std::in_place, run.backupPath(), h.access, h.share);
        ASSERT_TRUE(holder->held()) << holder->error();
        int heard = 0;
        for (int save = 1; save <= 2; ++save) {
            SCOPED_TRACE(save);
            ASSERT_EQ(run.add(), 0);
            EXPECT_TRUE(readFile(run.catalogPath()) == run.written());
            const auto notice = run.c.takeBackupNotice();
            const bool made = run.backupIsTheCatalogAsRead();
            EXPECT_FALSE(made && notice) << "told of a backup that was made";
            if (notice) {
                ++heard;
                EXPECT_EQ(notice->code, 32) << "not the reason: another program has it open";
            } else if (save == 2) {
                EXPECT_TRUE(made) << "base.bak is stale and the user was not told";
            }
            run.expectTidy();
        }
        if (letGoBeforeTheEnd) {
            holder.reset();
            ASSERT_EQ(run.add(), 0);
        }
        run.c.endRun();
        if (run.c.takeBackupNotice())
            ++heard;
        EXPECT_LE(heard, 1) << "told more than once";
        if (letGoBeforeTheEnd || heard == 0) {
            EXPECT_TRUE(readFile(run.backupPath()) == kAtStart);
        }
        holder.reset();
        run.expectTidy();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HeldThroughout, ::testing::ValuesIn(kHoldings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
