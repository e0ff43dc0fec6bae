/*
 * Starts child processes for the tests and sets up locks, mounts and disk images that last as long
 * as the objects holding them. Children are forked, turned into another program by execOrDie where
 * one is needed, and collected through waitForChild. DiskImage does its formatting, attaching and
 * mounting through runProgram, so a failed step leaves that tool's stderr in the error text. The
 * constructors record failure in members instead of throwing, and the destructors undo just the
 * steps that were recorded as done.
 */
#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

std::string envOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The pointers lead into the caller's strings, so that vector must stay alive and unchanged while
// they are in use. The closing null is how execv finds the end of the list.
std::vector<char*> cStrings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// execv does no PATH search, so argv must not be empty and its first entry must be a path. Leaving
// by _exit keeps a failed child from running the test process's exit handlers or flushing its
// copied stdio buffers; 127 is also what a shell reports for a command it cannot find.
[[noreturn]] void execOrDie(std::vector<std::string> argv) {
    auto args = cStrings(argv);
    ::execv(args[0], args.data());
    ::_exit(127);
}

} // namespace

std::string rewriteToolPath() {
    return envOrEmpty("BRELVO_REWRITE_TOOL");
}

std::string failInjectPath() {
    return envOrEmpty("BRELVO_FAILINJECT");
}

ChildResult runProgram(const std::vector<std::string>& argv,
                       const std::vector<std::string>& extraEnv) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // Set after the fork, so the test's own environment stays as it was. putenv keeps the
        // pointer it is given, hence the copy; execv then passes the changed environment on.
        for (const auto& entry : extraEnv)
            ::putenv(::strdup(entry.c_str()));
        execOrDie(argv);
    }
    ::close(out[1]);
    ::close(err[1]);
    ChildResult result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    // Both pipes are drained together: reading one to its end first would hang once the child
    // filled the other and blocked. End of file arrives only because the parent closed its own
    // write ends above.
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[65536];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips negative descriptors and clears their revents, so a finished pipe is
                // not read again while the other goes on.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    const int status = waitForChild(pid);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

// Returns without waiting, so the caller has to pass the pid to waitForChild to collect the child.
pid_t startProgram(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        execOrDie(argv);
    }
    return pid;
}

// Gives the raw wait status, to be taken apart with WIFEXITED and its relatives. A signal arriving
// during the wait only restarts it.
int waitForChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Only the low eight bits of fn's result survive the exit: 3 comes back as 3, 256 as 0. A child
// killed by a signal gives -1.
int runForked(const std::function<int()>& fn) {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(fn());
    const int status = waitForChild(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The order matters: changing groups takes root's rights, which setuid gives up. A root process
// cannot get them back afterwards, so this suits a child such as runForked makes.
bool becomeUnprivileged() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kUnprivilegedGid) == 0 &&
           ::setuid(kUnprivilegedUid) == 0 && ::geteuid() == kUnprivilegedUid;
}

HeldLock::HeldLock(const std::string& path, int operation) {
    int ready[2], release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        ::close(release[1]); // or the wait below would never see the end of the pipe
        const int fd = ::open(path.c_str(), O_RDONLY);
        // LOCK_NB makes a lock held elsewhere an immediate 'n'; without it the child would wait
        // for the lock and the constructor for the child.
        const char answer = fd >= 0 && ::flock(fd, operation | LOCK_NB) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char byte;
        while (::read(release[0], &byte, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char answer = 'n';
    // With the parent's write end closed, a child that dies before answering gives end of file
    // here, not an endless wait.
    const bool got = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    held_ = got && answer == 'y';
    if (!held_)
        error_ = "the other process could not lock " + path;
}

// Closing the pipe comes first: it ends the child's read loop, and the child's exit drops the
// lock. Waiting first would never return. The pid check also matters after a failed fork, since
// waitpid on -1 would collect some other child.
HeldLock::~HeldLock() {
    if (release_ >= 0)
        ::close(release_);
    if (pid_ > 0)
        waitForChild(pid_);
}

TmpfsMount::TmpfsMount(std::string folder, const std::string& options)
    : folder_(std::move(folder)), options_(options) {
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        mounted_ = true;
    else
        error_ = std::string("mount -t tmpfs failed: ") + std::strerror(errno);
}

TmpfsMount::~TmpfsMount() {
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}

bool TmpfsMount::remountReadOnly() {
    // A remount replaces the mount's flags, so nosuid and nodev are given again beside read-only.
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   options_.c_str()) == 0;
}

bool DiskImage::run(const std::vector<std::string>& argv, std::string* out) {
    const ChildResult result = runProgram(argv);
    if (out)
        *out = result.out;
    if (result.exitCode == 0)
        return true;
    error_ = argv[0] + " failed (" + std::to_string(result.exitCode) + "): " + result.err;
    return false;
}

// Sets unavailable_ where the system lacks what the image needs, and leaves it unset when making
// the image, formatting or mounting fails, so the two can be told apart. Fat needs only FUSE,
// Ext2OneSecond only a loop device, and Exfat both.
DiskImage::DiskImage(std::string folder, Kind kind)
    : folder_(std::move(folder)), image_(folder_ + ".img") {
    const bool fuse = kind != Kind::Ext2OneSecond;
    const bool loop = kind != Kind::Fat;
    if (::geteuid() != 0) {
        unavailable_ = true;
        error_ = "mounting a disk image needs root";
        return;
    }
    if (fuse && ::access("/dev/fuse", R_OK | W_OK) != 0) {
        unavailable_ = true;
        error_ = "this system has no /dev/fuse";
        return;
    }
    if (loop && ::access("/dev/loop-control", R_OK | W_OK) != 0) {
        unavailable_ = true;
        error_ = "this system has no loop devices";
        return;
    }
    const int fd = ::open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Sets the size to 16 MiB (16 << 20 = 16777216 bytes) without writing any data.
    if (fd < 0 || ::ftruncate(fd, 16 << 20) != 0) {
        error_ = "cannot make the image " + image_;
        if (fd >= 0)
            ::close(fd);
        return;
    }
    ::close(fd);
    // Inodes of 128 bytes have no room for fractions of a second, which gives ext2 its
    // whole-second file times.
    const bool made = kind == Kind::Fat     ? run({"/sbin/mkfs.vfat", image_})
                      : kind == Kind::Exfat ? run({"/sbin/mkfs.exfat", "-L", "BRELVO", image_})
                                            : run({"/sbin/mkfs.ext2", "-q", "-I", "128", image_});
    if (!made)
        return;
    if (loop) {
        std::string device;
        if (!run({"/sbin/losetup", "--find", "--show", image_}, &device)) {
            // A container may offer /dev/loop-control without the devices behind it.
            unavailable_ = true;
            return;
        }
        // losetup prints the device with a line end: "/dev/loop0\n" becomes "/dev/loop0". Once
        // stored, the destructor detaches it even if the mount below fails.
        loop_ = device.substr(0, device.find('\n'));
    }
    mounted_ = kind == Kind::Fat     ? run({"/usr/bin/fusefat", "-o", "rw+", image_, folder_})
               : kind == Kind::Exfat ? run({"/sbin/mount.exfat-fuse", loop_, folder_})
                                     : run({"/bin/mount", "-t", "ext2", loop_, folder_});
}

DiskImage::~DiskImage() {
    if (mounted_) {
        // A FUSE driver lets go only once nothing uses the folder; a lazy unmount at last.
        bool gone = false;
        // Up to 50 tries, 100 ms apart, wait about five seconds. The unmount precedes losetup -d
        // because a mounted file system keeps its loop device busy.
        for (int attempt = 0; attempt < 50 && !gone; ++attempt) {
            gone = runProgram({"/bin/umount", folder_}).exitCode == 0;
            if (!gone)
                ::usleep(100000);
        }
        if (!gone)
            runProgram({"/bin/umount", "-l", folder_});
    }
    if (!loop_.empty())
        runProgram({"/sbin/losetup", "-d", loop_});
    ::unlink(image_.c_str());
}

// With only descriptors 0, 1 and 2 open, the listing shows those and its own, 4 entries without
// "." and "..", and the result is 3. Gives 0 when /proc/self/fd cannot be opened.
int openDescriptorCount() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir))
            count += entry->d_name[0] != '.';
        ::closedir(dir);
        --count; // the descriptor of the listing itself
    }
    return count;
}

} // namespace testsupport
