#pragma once
// Other processes for tests: programs run as children, code run in a forked child (as
// another user, or to hold a lock the way another program would), and small file systems
// mounted for the occasion.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// The helper programs the build made, from the test environment (empty when not set).
std::string rewriteToolPath(); // BRELVO_REWRITE_TOOL
std::string failInjectPath();  // BRELVO_FAILINJECT

struct ChildResult {
    int exitCode = -1; // -1 when the child was killed by a signal
    int signal = 0;
    std::string out, err;
};

// Runs a program with extra "NAME=value" environment entries and waits for it.
ChildResult runProgram(const std::vector<std::string>& argv,
                       const std::vector<std::string>& extraEnv = {});

// Starts a program with its output thrown away; the caller kills or waits for it.
pid_t startProgram(const std::vector<std::string>& argv);
// Waits for a child; its status as waitpid gives it.
int waitForChild(pid_t pid);

// Runs fn in a forked child and returns what fn returned (its exit status), or -1 when
// the child died otherwise. fn must not use test assertions: it reports through its value.
int runForked(const std::function<int()>& fn);

// The uid/gid that runForked children take to act as an ordinary user ("nobody").
inline constexpr uid_t kUnprivilegedUid = 65534;
inline constexpr gid_t kUnprivilegedGid = 65534;
// In a child: gives up root for good. False when that failed.
bool becomeUnprivileged();

// flock(operation) on path held by another process until this object goes, as another
// copy of the program would hold it.
class HeldLock {
public:
    HeldLock(const std::string& path, int operation);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    // False when the other process could not take the lock; error() says why.
    bool held() const { return held_; }
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    int release_ = -1; // closing it tells the other process to let go
    bool held_ = false;
    std::string error_;
};

// A tmpfs mounted on an existing folder until this object goes. Mounting needs root and a
// system that allows it; mounted() says whether it worked and error() why not.
class TmpfsMount {
public:
    TmpfsMount(std::string folder, const std::string& options);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    // Turns the mounted file system read-only, keeping what it holds.
    bool remountReadOnly();

private:
    std::string folder_;
    std::string options_;
    bool mounted_ = false;
    std::string error_;
};

// A small disk of another kind than the system's, made in an image file beside an existing
// folder and mounted on that folder until this object goes (also when a test fails):
//   Fat          FAT, as on a USB stick, through FUSE (fusefat): no owners, no modes
//   Exfat        exFAT through FUSE (exfat-fuse) on a loop device
//   Ext2OneSecond ext2 with 128-byte inodes on a loop device: times in whole seconds
// Needs root, and /dev/fuse or loop devices. unavailable() tells a system that lacks those
// (the test may skip) from a failure to make or mount the disk (the test fails).
class DiskImage {
public:
    enum class Kind { Fat, Exfat, Ext2OneSecond };
    DiskImage(std::string folder, Kind kind);
    ~DiskImage();
    DiskImage(const DiskImage&) = delete;
    DiskImage& operator=(const DiskImage&) = delete;
    bool mounted() const { return mounted_; }
    bool unavailable() const { return unavailable_; }
    const std::string& error() const { return error_; }

private:
    bool run(const std::vector<std::string>& argv, std::string* out = nullptr);
    std::string folder_;
    std::string image_;
    std::string loop_; // the loop device, when one was set up
    bool mounted_ = false;
    bool unavailable_ = false;
    std::string error_;
};

// How many file descriptors this process has open.
int openDescriptorCount();

} // namespace testsupport
