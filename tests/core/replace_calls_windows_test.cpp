// The order of the Windows file layer's calls when it replaces the catalog: the new file
// reaches the disk (FlushFileBuffers) before it takes the old one's place (MoveFileExW),
// so that a crash or a power cut leaves the old catalog or the whole new one, never a new
// name over data still in the cache. This program is linked with the layer's calls of the
// two wrapped (tests/CMakeLists.txt): each call is recorded, then passed on to Windows or
// failed as a test asks.

#include <string>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "samples.h"
#include "tempdir.h"

namespace {

struct Call {
    std::string what;  // "flush" or "move"
    std::wstring file; // the name of the file flushed, or moved into place
    std::wstring to;   // where it was moved
};
std::vector<Call> calls;
// Fails the next calls of each kind with this code instead of passing them on.
DWORD failFlushes = 0, failMoves = 0;
int movesToFail = 0;

std::wstring nameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring nameOfOpenFile(HANDLE h) {
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD n = ::GetFinalPathNameByHandleW(h, path, MAX_PATH * 2, FILE_NAME_NORMALIZED);
    return n > 0 && n < MAX_PATH * 2 ? nameOf(path) : L"?";
}

} // namespace

extern "C" {
// The import slots of the two functions, as the linker names them; --wrap hands the
// layer's references to the __wrap_ slots below instead.
extern void* __real___imp_FlushFileBuffers;
extern void* __real___imp_MoveFileExW;

BOOL WINAPI recordedFlushFileBuffers(HANDLE file) {
    calls.push_back({"flush", nameOfOpenFile(file), {}});
    if (failFlushes) {
        ::SetLastError(failFlushes);
        return FALSE;
    }
    return reinterpret_cast<decltype(&::FlushFileBuffers)>(__real___imp_FlushFileBuffers)(file);
}

BOOL WINAPI recordedMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    calls.push_back({"move", nameOf(from), nameOf(to)});
    if (movesToFail > 0) {
        --movesToFail;
        ::SetLastError(failMoves);
        return FALSE;
    }
    return reinterpret_cast<decltype(&::MoveFileExW)>(__real___imp_MoveFileExW)(from, to, flags);
}

void* __wrap___imp_FlushFileBuffers = reinterpret_cast<void*>(&recordedFlushFileBuffers);
void* __wrap___imp_MoveFileExW = reinterpret_cast<void*>(&recordedMoveFileExW);
}

namespace {

using testsupport::catalogBytes;
using testsupport::fullWidthRecords;
using testsupport::ioErrorCodeOf;
using testsupport::listFolder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kOld = catalogBytes(fullWidthRecords(5, 1));

class ReplaceCalls : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(dir.file("base.txt"), kOld);
        testsupport::loadCatalogFile(cat, dir.file("base.txt"));
        calls.clear();
        failFlushes = failMoves = 0;
        movesToFail = 0;
    }
    void TearDown() override {
        failFlushes = failMoves = 0;
        movesToFail = 0;
    }
    TempDir dir;
    catalog::Catalog cat;
};

TEST_F(ReplaceCalls, TheNewFileIsFlushedBeforeItTakesTheOldOnesPlace) {
    testsupport::rewrite(cat, 2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "flush");
    EXPECT_EQ(calls[1].what, "move");
    // The flushed file is the one that moves, a temporary file beside the catalog.
    EXPECT_EQ(calls[0].file, calls[1].file);
    EXPECT_NE(calls[1].file, L"base.txt");
    EXPECT_EQ(calls[1].to, L"base.txt");
    EXPECT_TRUE(readFile(dir.file("base.txt")) == catalogBytes(fullWidthRecords(2, 1)));
    EXPECT_EQ(listFolder(dir.path()), "base.txt");
}

TEST_F(ReplaceCalls, AFailedFlushMovesNothingAndKeepsTheOldCatalog) {
    failFlushes = ERROR_IO_DEVICE; // 1117, as a failing disk gives it
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(cat, 2); }), 1117);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "flush");
    EXPECT_TRUE(readFile(dir.file("base.txt")) == kOld) << "the old catalog was changed";
    EXPECT_EQ(listFolder(dir.path()), "base.txt") << "the temporary file was left";
}

// A move refused for a moment (another program had the catalog open) is tried again, and
// each try moves the same flushed file; one refused for good otherwise is not.
TEST_F(ReplaceCalls, ARefusedMoveIsTriedAgainAfterTheOneFlush) {
    failMoves = ERROR_SHARING_VIOLATION;
    movesToFail = 2;
    testsupport::rewrite(cat, 2);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].what, "flush");
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(calls[i].what, "move");
        EXPECT_EQ(calls[i].file, calls[0].file);
    }
    EXPECT_TRUE(readFile(dir.file("base.txt")) == catalogBytes(fullWidthRecords(2, 1)));

    calls.clear();
    failMoves = ERROR_NOT_SAME_DEVICE; // 17: no other program's doing, not tried again
    movesToFail = 1;
    EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(cat, 1); }), 17);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].what, "move");
    EXPECT_TRUE(readFile(dir.file("base.txt")) == catalogBytes(fullWidthRecords(2, 1)));
    EXPECT_EQ(listFolder(dir.path()), "base.txt");
}

} // namespace
