#pragma once
// Another Windows program holding a file open, for tests of what the file layer does then.

#include <ostream>
#include <string>

namespace testsupport {

// The helper program the build made (BRELVO_HOLD_FILE; empty when not set).
std::string holdFilePath();

// Another process opens path with the given access ("read" or "write") and sharing
// ("none", "read", "read+write" or "read+write+delete") and keeps it open until this
// object goes, or, when milliseconds is given, for that long from the moment it has it.
class HeldOpen {
public:
    HeldOpen(const std::string& path, const std::string& access, const std::string& share,
             int milliseconds = 0);
    ~HeldOpen();
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    // False when the other process could not open the file; error() says why.
    bool held() const { return held_; }
    const std::string& error() const { return error_; }

private:
    void* process_ = nullptr;
    void* release_ = nullptr; // closing it tells the other process to let go
    bool held_ = false;
    std::string error_;
};

// The ways other programs have a file open for a moment while the user works: an antivirus
// or indexing scan, a backup tool, a spreadsheet or an editor reading it, an editor saving
// it.
struct Holding {
    const char* name;
    const char* access;
    const char* share;
};
inline void PrintTo(const Holding& h, std::ostream* os) {
    *os << h.name;
}

inline constexpr Holding kHoldings[] = {
    {"ReaderSharingNothing", "read", "none"},
    {"ReaderSharingReads", "read", "read"},
    {"ReaderSharingReadsAndWrites", "read", "read+write"},
    {"ReaderSharingEverything", "read", "read+write+delete"},
    {"WriterSharingNothing", "write", "none"},
    {"WriterSharingReads", "write", "read"},
};

} // namespace testsupport
