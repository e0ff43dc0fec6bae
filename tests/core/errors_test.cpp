// The error codes of file operations and the texts the user sees for them: the mapping
// from errno, and the codes that real failing calls produce.

#include <cerrno>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "platform/errno_codes.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "process.h"
#include "samples.h"
#include "tempdir.h"

namespace {

using platform::EInOutError;
using platform::ioCodeFromErrno;
using platform::ioErrorText;
using testsupport::ioErrorCodeOf;
using testsupport::listFolder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Each code is checked by two routes, the plain lookup and an exception built from the code alone,
// so the text in what() cannot drift from the one ioErrorText gives.
TEST(ErrorText, EachCodeHasItsText) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        // Codes without a row of their own, among them the ones users meet most.
        {32, "I/O error 32"},
        {112, "I/O error 112"},
        {103, "I/O error 103"},
        {1117, "I/O error 1117"},
        {0, "I/O error 0"},
        {536870930, "I/O error 536870930"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ioErrorText(c.code), c.text);
        const EInOutError error(c.code);
        EXPECT_EQ(error.ErrorCode, c.code);
        EXPECT_STREQ(error.what(), c.text);
        // The application object shows every platform::Exception; an I/O error is one.
        const platform::Exception& base = error;
        EXPECT_STREQ(base.what(), c.text);
    }
}

// Several causes may share one code, such as EMFILE and ENFILE, which both give 4, so the errno
// cannot be recovered from a mapped code.
TEST(ErrorCode, ErrnoMapsToTheWindowsNumbers) {
    // Each errno a file operation can give, to the code Windows gives for the same cause.
    const struct {
        int err;
        // ENOENT alone cannot tell a missing file from a missing folder, so the caller passes what
        // it knows: the same errno gives 2 with false and 3 with true. ENOTDIR gives 3 without
        // that help.
        bool missingFolder;
        int code;
    } cases[] = {
        {ENOENT, false, 2},         {ENOENT, true, 3},       {ENOTDIR, false, 3},
        {EMFILE, false, 4},         {ENFILE, false, 4},      {EACCES, false, 5},
        {EPERM, false, 5},          {EROFS, false, 5},       {EISDIR, false, 5},
        {EBADF, false, 6},          {ENOMEM, false, 8},      {EXDEV, false, 17},
        {ENODEV, false, 20},        {ENOMEDIUM, false, 21},  {EWOULDBLOCK, false, 32},
        {ETXTBSY, false, 32},       {EDEADLK, false, 33},    {EOPNOTSUPP, false, 50},
        {ENXIO, false, 55},         {ESTALE, false, 59},     {EEXIST, false, 80},
        {EINVAL, false, 87},        {EPIPE, false, 109},     {ENOSPC, false, 112},
        {EDQUOT, false, 112},       {ETIMEDOUT, false, 121}, {EILSEQ, false, 123},
        {ENOTEMPTY, false, 145},    {ENOLCK, false, 167},    {EBUSY, false, 170},
        {ENAMETOOLONG, false, 206}, {EFBIG, false, 223},     {EOVERFLOW, false, 223},
        {ECANCELED, false, 995},    {EIO, false, 1117},      {EMLINK, false, 1142},
        {EUCLEAN, false, 1392},     {ELOOP, false, 1921},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.err) + (c.missingFolder ? " in a missing folder" : ""));
        EXPECT_EQ(ioCodeFromErrno(c.err, c.missingFolder), c.code);
    }
}

// The errno is joined to a base by a bitwise OR instead of being used bare. EDOM is 33 on Linux,
// and a bare 33 would read as the code expected for EDEADLK above.
TEST(ErrorCode, AnErrnoWithoutACounterpartKeepsItsNumberClearOfWindowsCodes) {
    for (int err : {ECHILD, ENOTTY, EDOM}) {
        SCOPED_TRACE(err);
        const int code = ioCodeFromErrno(err);
        EXPECT_EQ(code, platform::kUnmappedErrnoBase | err);
        EXPECT_EQ(ioErrorText(code), "I/O error " + std::to_string(code));
    }
}

// --- Codes that real failing calls produce ------------------------------------------------

enum class Operation { load, rewrite, createEmpty };

// One row of kRealFailures: a situation on disk, the catalog call made in it and the code that
// call must end in.
struct RealFailure {
    const char* name;
    // Makes the situation inside the folder and returns the catalog path to use.
    std::string (*setUp)(const TempDir&);
    Operation operation;
    // The mapped number, as in ErrnoMapsToTheWindowsNumbers, not the errno of the system call.
    int code;
};
// GoogleTest finds this by argument lookup; without it a failing case would be printed as the raw
// bytes of the struct.
void PrintTo(const RealFailure& c, std::ostream* os) {
    *os << c.name;
}

// Creates nothing: the folder is there and only the file is absent, which is the case for code 2.
std::string missingFile(const TempDir& d) {
    return d.file("base.txt");
}
// The folder "gone" is never made, so the system reports ENOENT just as for a missing file, yet
// the code must be 3.
std::string inMissingFolder(const TempDir& d) {
    return d.file("gone/base.txt");
}
// A regular file stands where the path needs a folder, which the system reports as ENOTDIR.
std::string folderIsAFile(const TempDir& d) {
    writeFile(d.file("plain"), "x");
    return d.file("plain/base.txt");
}
// Linux lets a folder be opened for reading and refuses only the read itself, so a load has to end
// in code 5 even where the open succeeds.
std::string folderNamedBaseTxt(const TempDir& d) {
    ::mkdir(d.file("base.txt").c_str(), 0755);
    return d.file("base.txt");
}
// 300 bytes is over the 255 that the usual Linux file systems allow for one name.
std::string nameTooLong(const TempDir& d) {
    return d.file(std::string(300, 'n'));
}
// A relative target is resolved from the link's own folder, so the link leads back to itself until
// the system gives up with ELOOP.
std::string linkToItself(const TempDir& d) {
    ::symlink("base.txt", d.file("base.txt").c_str());
    return d.file("base.txt");
}
// Opening a pipe for reading waits for a writer: these must fail at once instead.
std::string pipeNamedBaseTxt(const TempDir& d) {
    ::mkfifo(d.file("base.txt").c_str(), 0644);
    return d.file("base.txt");
}

class RealFailures : public ::testing::TestWithParam<RealFailure> {};

// The situation is made first, and the listing and descriptor count are taken after it, so they
// include what setUp created and any difference comes from the catalog call.
TEST_P(RealFailures, GiveTheirCodeAndLeaveTheFolderAsItWas) {
    const RealFailure& c = GetParam();
    TempDir dir;
    const std::string path = c.setUp(dir);
    const std::string before = listFolder(dir.path());
    const int fds = testsupport::openDescriptorCount();

    catalog::Catalog cat;
    cat.BasePath = path;
    cat.CurRow = 1;
    // A call that succeeds yields 0, so a failure that does not happen shows up as a wrong code.
    const int code = ioErrorCodeOf([&] {
        switch (c.operation) {
        case Operation::load: cat.loadRecords(); break;
        case Operation::rewrite: testsupport::rewrite(cat, 0); break;
        case Operation::createEmpty: cat.createEmptyFile(); break;
        }
    });

    EXPECT_EQ(code, c.code);
    EXPECT_EQ(listFolder(dir.path()), before);
    // The catalog is still alive here, so its destructor cannot have hidden a descriptor that the
    // failed call left open.
    EXPECT_EQ(testsupport::openDescriptorCount(), fds) << "a descriptor was left open";
    EXPECT_FALSE(cat.BaseFile.isOpen());
    // No case adds a record, so this is the row count of an empty catalog, and a failed load must
    // not alter it.
    EXPECT_EQ(cat.records.rowCount(), 2);
}

// A situation gives the same code whichever operation meets it: a missing folder is 3 for load,
// rewrite and create alike.
const RealFailure kRealFailures[] = {
    {"LoadMissingFile", missingFile, Operation::load, 2},
    {"LoadInMissingFolder", inMissingFolder, Operation::load, 3},
    {"RewriteInMissingFolder", inMissingFolder, Operation::rewrite, 3},
    {"CreateInMissingFolder", inMissingFolder, Operation::createEmpty, 3},
    {"LoadWhereFolderIsAFile", folderIsAFile, Operation::load, 3},
    {"RewriteWhereFolderIsAFile", folderIsAFile, Operation::rewrite, 3},
    {"LoadFolderNamedBaseTxt", folderNamedBaseTxt, Operation::load, 5},
    {"RewriteFolderNamedBaseTxt", folderNamedBaseTxt, Operation::rewrite, 5},
    {"CreateFolderNamedBaseTxt", folderNamedBaseTxt, Operation::createEmpty, 5},
    {"LoadNameTooLong", nameTooLong, Operation::load, 206},
    {"RewriteNameTooLong", nameTooLong, Operation::rewrite, 206},
    {"LoadLinkToItself", linkToItself, Operation::load, 1921},
    {"RewriteLinkToItself", linkToItself, Operation::rewrite, 1921},
    {"CreateLinkToItself", linkToItself, Operation::createEmpty, 1921},
    {"LoadPipe", pipeNamedBaseTxt, Operation::load, 5},
    {"RewritePipe", pipeNamedBaseTxt, Operation::rewrite, 5},
};

// The row's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, RealFailures, ::testing::ValuesIn(kRealFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Links are followed: "link" counts because its target is a file, and "dangling" does not because
// its target is absent. An empty file and a pipe count too.
TEST(FileExists, EverythingButAFolderCounts) {
    TempDir dir;
    writeFile(dir.file("file"), "");
    ::mkdir(dir.file("folder").c_str(), 0755);
    ::symlink(dir.file("file").c_str(), dir.file("link").c_str());
    ::symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str());
    ::mkfifo(dir.file("fifo").c_str(), 0644);
    const struct {
        const char* name;
        bool exists;
    } cases[] = {{"file", true},     {"link", true}, {"folder", false},    {"dangling", false},
                 {"missing", false}, {"fifo", true}, {"file/below", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::fileExists(dir.file(c.name)), c.exists);
    }
}

// Lowers this process's limit of open files so that only `spare` more can be opened, and
// puts it back when it goes.
class DescriptorLimit {
public:
    // With descriptors 0 to 4 open, the lowest free one is 5; a spare of 1 sets the limit to 6, so
    // 5 can still be opened and nothing after it. Descriptor 0 must be open for dup to work.
    explicit DescriptorLimit(int spare) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // Descriptors are handed out lowest first, so the limit counts from the lowest free one.
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        // The copy keeps the hard limit and only the soft one is lowered, since a process without
        // privileges could not raise a hard limit again.
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree + spare);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

// Both operations must report code 4 when descriptors run out, and a failed rewrite must leave the
// old catalog bytes and no temporary file.
TEST(TooManyOpenFiles, LoadingAndRewriteGiveCode4AndKeepTheFile) {
    TempDir dir;
    const std::string path = dir.file("base.txt");
    const std::string old = testsupport::catalogBytes(testsupport::fullWidthRecords(3));
    writeFile(path, old);

    {
        catalog::Catalog cat;
        DescriptorLimit limit(0);
        EXPECT_EQ(ioErrorCodeOf([&] { testsupport::loadCatalogFile(cat, path); }), 4);
    }

    // With no descriptor to spare the catalog cannot be opened; with one it can, but the
    // temporary file beside it cannot.
    for (int spare : {0, 1}) {
        SCOPED_TRACE(spare);
        catalog::Catalog cat;
        cat.BasePath = path;
        // One record in memory against three on disk, so a rewrite that got through would show in
        // the bytes.
        cat.records.append(testsupport::fullWidthRecord(1, 1));
        // Kept outside the block so that the checks run after the limit is restored; reading the
        // file and listing the folder need descriptors themselves.
        int code = 0;
        {
            DescriptorLimit limit(spare);
            code = ioErrorCodeOf([&] { testsupport::rewrite(cat, 1); });
        }
        EXPECT_EQ(code, 4);
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(listFolder(dir.path()), "base.txt");
        // Nothing of the failed attempt is left holding the file.
        EXPECT_EQ(ioErrorCodeOf([&] { testsupport::rewrite(cat, 1); }), 0);
        // The same catalog object is used for the retry, so its record must have survived the
        // failure in memory.
        EXPECT_EQ(readFile(path), testsupport::catalogBytes({testsupport::fullWidthRecord(1, 1)}));
        // Puts the three records back, so the pass with one spare descriptor starts from the same
        // file.
        writeFile(path, old);
    }
}

} // namespace
