#pragma once
// Small helpers shared by the benchmark programs: a clock, medians, a catalog of
// full-width Cyrillic records, the raw write that the rewrite is measured against, the
// allocator's handling of freed memory, and the peak memory of a run of its own.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "core/catalog.h"

namespace bench {

inline double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double medianOf(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(millisecondsOf(work));
    return median(times);
}

// A record whose every field fills its width with Cyrillic letters (Windows-1251 bytes).
inline catalog::Record fullWidthRecord(int n) {
    catalog::Record r;
    for (int c = 0; c < catalog::kColumnCount; ++c)
        r[c] = std::string(catalog::kFieldWidths[c], static_cast<char>(0xC0 + (n + c) % 64));
    r.Num = std::to_string(n);
    r.Rol = "\xC0\xEA\xF2\xB8\xF0 " + std::to_string(n); // a distinct actor per record
    return r;
}

inline std::string catalogText(int records) {
    std::string text;
    text.reserve(static_cast<std::size_t>(records) * 167);
    for (int n = 1; n <= records; ++n)
        text += catalog::catalogLine(fullWidthRecord(n)) + "\r\n";
    return text;
}

// The least a safe replacement of the file costs: write the bytes to a new file, sync
// it, rename it over the old one and sync the folder.
inline void rawReplace(const std::string& folder, const std::string& bytes) {
    const std::string temp = folder + "/raw.tmp";
    const std::string target = folder + "/raw.txt";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
        std::perror("raw write");
        std::exit(1);
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
}

inline void printRow(const char* what, double ms, double baselineMs, const char* baseline,
                     double aim) {
    const double ratio = baselineMs > 0 ? ms / baselineMs : 0.0;
    std::printf("%-34s %9.2f ms   %-34s %9.2f ms   ratio %5.2f   (aim %.1fx: %s)\n", what, ms,
                baseline, baselineMs, ratio, aim, ratio <= aim ? "met" : "missed");
}

// A figure taken in memory the process has used before, or in memory just given back to
// the system (as a new process gets it, paying the kernel for every page it touches), must
// not be left to the allocator's mood: after this it keeps what is freed until
// giveFreedMemoryBack().
inline void keepFreedMemory() {
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
}

inline void giveFreedMemoryBack() {
    ::malloc_trim(0);
}

// The child's side of peakKilobytesOfRun(): prints the peak memory of this process so far.
inline void printOwnPeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
}

// The peak memory, in kilobytes, of a fresh run of this program with these arguments,
// which must make it do the work and then call printOwnPeakKilobytes(): a run of its own,
// so that nothing else of this one counts.
inline long peakKilobytesOfRun(const std::string& arguments) {
    const std::string command =
        std::filesystem::read_symlink("/proc/self/exe").string() + " " + arguments;
    FILE* child = ::popen(command.c_str(), "r");
    long peak = -1;
    if (!child || std::fscanf(child, "%ld", &peak) != 1 || ::pclose(child) != 0) {
        std::fprintf(stderr, "no peak from %s\n", command.c_str());
        std::exit(1);
    }
    return peak;
}

} // namespace bench
