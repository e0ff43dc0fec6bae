// How long loading and rewriting a full catalog take, beside the raw system calls that
// move the same bytes, measured in the same run. Loading is measured twice: into memory
// the process has never touched (as at the program's start, where it happens once), and
// into memory the allocator kept from the run before.
//
//   bench_core_catalog [folder] [runs]
//
// folder: where to make the scratch folder for the files (default $TMPDIR or /tmp); pick
// one on the disk you care about, since the rewrite's cost is mostly its fsync. runs: how many
// times each figure is measured (default 15); the median is printed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

#include "bench_util.h"
#include "core/catalog.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using bench::median;

[[noreturn]] void die(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

// Cyrillic letters in Windows-1251 (0xC0..0xFF), a space now and then, none at the ends.
std::string cyrillic(int width, int seed) {
    std::string s(static_cast<std::size_t>(width), ' ');
    for (int k = 0; k < width; ++k)
        if (k % 7 != 3 || k == width - 1)
            s[static_cast<std::size_t>(k)] = static_cast<char>(0xC0 + (seed + k * 5) % 64);
    return s;
}

catalog::Record fullWidthRecord(int n) {
    using catalog::kFieldWidths;
    return catalog::Record{std::to_string(n),
                           cyrillic(kFieldWidths[catalog::colName], n),
                           std::to_string(100 + n % 900),
                           cyrillic(kFieldWidths[catalog::colRol], n / 3), // actors repeat
                           "21.12.2024",
                           cyrillic(kFieldWidths[catalog::colText], n * 7),
                           cyrillic(kFieldWidths[catalog::colOut], n * 11),
                           "01.02.03"};
}

// The baseline of loading: the file's bytes into memory with read(2).
double rawRead(const std::string& path, std::string& into) {
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        die("open " + path);
    struct stat st {};
    ::fstat(fd, &st);
    into.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < into.size()) {
        const ssize_t n = ::read(fd, into.data() + got, into.size() - got);
        if (n <= 0)
            die("read " + path);
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return millisecondsSince(start);
}

// The baseline of a rewrite: the same bytes written to a new file, synced, renamed over
// the old one, and the folder synced.
double rawReplace(const std::string& folder, const std::string& bytes) {
    const std::string temp = folder + "/raw.tmp", target = folder + "/raw.txt";
    const auto start = Clock::now();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        die("open " + temp);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            die("write " + temp);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0)
        die("commit " + temp);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
    return millisecondsSince(start);
}

// The same read(2) into memory the process has never touched: the baseline of a loading
// into fresh memory, which pays the kernel for every new page as well.
double rawReadFresh(const std::string& path, std::size_t size) {
    void* memory =
        ::mmap(nullptr, size + 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        die("mmap");
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(memory) + got, size - got);
        if (n <= 0)
            die("read " + path);
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    const double ms = millisecondsSince(start);
    ::munmap(memory, size + 4096);
    return ms;
}

// Loads a catalog file and returns the time; the catalog must hold `records` records.
double loadOnce(const std::string& path, int records) {
    catalog::Catalog loaded;
    loaded.BasePath = path;
    loaded.CurRow = 1;
    const auto start = Clock::now();
    loaded.loadRecords();
    const double ms = millisecondsSince(start);
    if (loaded.records.recordCount() != records) {
        std::fprintf(stderr, "loading gave %d records, not %d\n", loaded.records.recordCount(),
                     records);
        std::exit(1);
    }
    return ms;
}

// A catalog file of that many full-width records (numbers repeat past 9999, which loading
// does not mind).
std::string writeCatalogOf(const std::string& folder, int records) {
    const std::string path = folder + "/lines-" + std::to_string(records) + ".txt";
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(records) * 167);
    for (int n = 1; n <= records; ++n)
        bytes += catalog::catalogLine(fullWidthRecord((n - 1) % catalog::kMaxRecords + 1)) + "\r\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        die("write " + path);
    ::close(fd);
    return path;
}

// The peak memory of a process that loads the file, less that of one that loads an empty
// catalog: each a fresh run of this program of its own (see main), so that nothing else of
// this run counts.
long peakKilobytesOfLoading(const std::string& path, int records) {
    const auto peakOfChild = [](const std::string& file, int count) {
        return bench::peakKilobytesOfRun("--peak-of-loading '" + file + "' " +
                                         std::to_string(count));
    };
    const std::string empty = path + ".empty";
    ::close(::open(empty.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    const long full = peakOfChild(path, records);
    const long none = peakOfChild(empty, 0);
    ::unlink(empty.c_str());
    return full - none;
}

std::string fileSystemOf(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0)
        return "?";
    switch (fs.f_type) {
    case 0xEF53: return "ext2/3/4";
    case 0x01021994: return "tmpfs";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlayfs";
    default: {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(fs.f_type));
        return hex;
    }
    }
}

long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// What the kernel alone takes to hand out that many new pages: the floor under a loading
// into fresh memory.
double touchFreshPages(long pages) {
    const std::size_t size = static_cast<std::size_t>(pages) * 4096;
    if (size == 0)
        return 0;
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        die("mmap");
    const auto start = Clock::now();
    for (std::size_t offset = 0; offset < size; offset += 4096)
        static_cast<volatile char*>(memory)[offset] = 1;
    const double ms = millisecondsSince(start);
    ::munmap(memory, size);
    return ms;
}

void report(const char* what, double product, const char* baselineName, double baseline,
            double aim) {
    const double ratio = product / baseline;
    std::printf("%-20s %7.3f ms   %-28s %6.3f ms   ratio %5.2fx   (aim %.1fx: %s)\n", what, product,
                baselineName, baseline, ratio, aim, ratio <= aim ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--peak-of-loading") {
        loadOnce(argv[2], std::atoi(argv[3]));
        bench::printOwnPeakKilobytes();
        return 0;
    }
    // A folder of our own inside the one asked for, removed with everything in it at the end.
    const std::string parent = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    std::string folder = parent + "/brelvo-bench-XXXXXX";
    if (!::mkdtemp(folder.data()))
        die("mkdtemp in " + parent);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const int count = catalog::kMaxRecords;

    catalog::Catalog writer;
    writer.BasePath = folder + "/" + catalog::kCatalogFileName;
    for (int n = 1; n <= count; ++n)
        writer.records.append(fullWidthRecord(n));
    std::string bytes;
    for (int r = 1; r <= count; ++r)
        bytes += catalog::catalogLine(writer.records.row(r)) + "\r\n";
    writer.rewrite(count);

    std::vector<double> freshLoads, warmLoads, reads, freshReads, rewrites, replaces, faultTimes;
    std::vector<long> faults;
    std::string sink;
    // Loading once into memory the process has never touched, as the program does at
    // start, and once into memory the allocator kept from the run before.
    bench::keepFreedMemory();
    const auto timedLoad = [&](bool freshMemory, long* pageFaults) {
        if (freshMemory)
            bench::giveFreedMemoryBack();
        auto loaded = std::make_unique<catalog::Catalog>();
        loaded->BasePath = writer.BasePath;
        loaded->CurRow = 1;
        const long faultsBefore = minorFaults();
        const auto start = Clock::now();
        loaded->loadRecords();
        const double ms = millisecondsSince(start);
        if (pageFaults)
            *pageFaults = minorFaults() - faultsBefore;
        if (loaded->records.recordCount() != count) {
            std::fprintf(stderr, "loading gave %d records\n", loaded->records.recordCount());
            std::exit(1);
        }
        return ms; // freeing the records is not part of loading
    };
    // One untimed round first, so that the page cache is warm for every measured one.
    for (int run = -1; run < runs; ++run) {
        const double read = rawRead(writer.BasePath, sink);
        if (sink != bytes) {
            std::fprintf(stderr, "the file does not hold the catalog\n");
            return 1;
        }
        const double freshRead = rawReadFresh(writer.BasePath, bytes.size());
        long pageFaults = 0;
        const double fresh = timedLoad(true, &pageFaults);
        const double warm = timedLoad(false, nullptr);
        const double touch = touchFreshPages(pageFaults);

        const double replace = rawReplace(folder, bytes);
        const auto rewriteStart = Clock::now();
        writer.rewrite(count);
        const double rewrite = millisecondsSince(rewriteStart);
        if (run >= 0) {
            reads.push_back(read);
            freshReads.push_back(freshRead);
            freshLoads.push_back(fresh);
            warmLoads.push_back(warm);
            faults.push_back(pageFaults);
            faultTimes.push_back(touch);
            replaces.push_back(replace);
            rewrites.push_back(rewrite);
        }
    }

    std::sort(faults.begin(), faults.end());
    std::printf(
        "catalog of %d full-width Cyrillic records, %zu bytes, in %s (%s); median of %d runs\n",
        count, bytes.size(), folder.c_str(), fileSystemOf(folder).c_str(), runs);
    report("load, fresh memory", median(freshLoads), "read(2) into fresh memory",
           median(freshReads), 3.0);
    std::printf("    (%ld new pages; touching as many fresh pages alone takes %.3f ms here)\n",
                faults[faults.size() / 2], median(faultTimes));
    report("load, memory reused", median(warmLoads), "raw read(2) of the file", median(reads), 3.0);
    report("rewrite", median(rewrites), "raw write+fsync+rename+fsync", median(replaces), 1.5);

    // Loading grows with the file and nothing else: 100,000 and 1,000,000 lines beside 10,000.
    const int scaleRuns = std::max(3, runs / 3);
    std::vector<double> scaled[3];
    const int sizes[3] = {10000, 100000, 1000000};
    std::string paths[3];
    for (int i = 0; i < 3; ++i)
        paths[i] = writeCatalogOf(folder, sizes[i]);
    for (int run = -1; run < scaleRuns; ++run) {
        for (int i = 0; i < 3; ++i) {
            const double ms = loadOnce(paths[i], sizes[i]);
            if (run >= 0)
                scaled[i].push_back(ms);
        }
    }
    const double base = median(scaled[0]);
    std::printf("loading 10,000 lines %8.3f ms\n", base);
    for (int i = 1; i < 3; ++i) {
        const double ratio = median(scaled[i]) / base;
        const double aim = sizes[i] / 10000 * 1.05;
        std::printf("loading %d lines %8.3f ms   %5.1fx the 10,000-line file   (aim %.1fx: %s)\n",
                    sizes[i], median(scaled[i]), ratio, aim, ratio <= aim ? "met" : "missed");
    }

    const long peak = peakKilobytesOfLoading(paths[0], sizes[0]);
    std::printf("peak memory of loading 10,000 records: +%.1f MB over an empty catalog "
                "(file %.1f MB; aim +3 MB: %s)\n",
                peak / 1024.0, sizes[0] * 167 / 1048576.0, peak <= 3 * 1024 ? "met" : "missed");

    std::filesystem::remove_all(folder);
    return 0;
}
