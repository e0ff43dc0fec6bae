#pragma once
// Text files as the program uses them: read line by line, or written whole and put in
// place only when complete. Every operation checks its result at once and throws
// EInOutError on failure, so a caller never goes on after a failed step.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/os.h"

namespace platform {

// The folder that holds the running executable, without a trailing separator.
std::string executableFolder();

// folder + the system's separator + name.
std::string joinPath(const std::string& folder, const std::string& name);

// True when something other than a folder exists at path (a folder of that name is no
// file; a pipe or a device is one, which reading then refuses). Reports nothing on
// failure: anything unreadable simply does not exist.
bool fileExists(const std::string& path);

// True when both paths name one existing file, however each reaches it (links followed,
// two names of one file): their stamps are the same. Reports nothing on failure: what
// cannot be seen is no file.
bool sameFile(const std::string& a, const std::string& b);

using os::FileStamp;

// Leaves the elements a vector grows by uninitialised, so that a file's bytes are read
// straight into new memory instead of into memory cleared first.
template <class T> struct UninitializedAllocator : std::allocator<T> {
    UninitializedAllocator() = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
// The bytes of a file read whole.
using Bytes = std::vector<char, UninitializedAllocator<char>>;

// A text file bound to one path. Open for reading with reset(), or for writing with
// rewrite(); close() ends either. Between operations it is closed, so other programs may
// copy or read the file while the user works.
//
// Sharing: while this object has the file open, other programs may read it but not write
// it (advisory locks; another copy of this program honours them).
//
// Writing never destroys the previous file: the text goes to a temporary file in the same
// folder, and close() makes it durable and renames it over the target. If anything fails,
// or the object is destroyed without close(), the temporary file is removed and the old
// file stays byte for byte as it was.
class TextFile {
public:
    TextFile();
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    void assign(std::string path);
    const std::string& path() const { return path_; }
    bool isOpen() const;

    // Opens the file for reading. Fails with 2 (missing), 5 (no access, or not a regular
    // file) or 32 (another program is writing it).
    void reset();
    // Opens the file for writing. Fails with 5 when the existing file is read-only (not
    // writable for this user, or without any write permission bit) or the folder cannot
    // take a new file, and with 32 when another program holds the file. When expected is
    // given and the file on disk is another version, throws VersionChanged and changes nothing.
    void rewrite(const std::optional<FileStamp>& expected = std::nullopt);
    // Creates the file empty, only when nothing exists at its path; false when something
    // does (it is left alone).
    bool createNew();
    // The version of the file that this object last opened for reading, created or put in
    // place by a completed write; nothing before that.
    const std::optional<FileStamp>& stamp() const { return stamp_; }

    // Reading: appends the whole file to text. When a read fails, text holds what was read
    // before it and the failure propagates.
    void readAll(Bytes& text);
    // Reading: up to size bytes of what follows, into data; 0 at the end.
    std::size_t readSome(char* data, std::size_t size);

    void write(std::string_view text);
    void writeLine(std::string_view text); // text, then CR LF

    // Reading: releases the file. Writing: flushes, syncs and renames the new text over
    // the file, then syncs the folder; the new content is in place only when this returns.
    void close();
    // Drops the file without completing a write: the old file stays as it was.
    void abandon() noexcept;

private:
    void flushBuffer();

    std::string path_;
    os::ReadHandlePtr reader_;
    os::WriteHandlePtr writer_;
    std::optional<FileStamp> stamp_;
    std::string buffer_;
};

// How a text file's lines end. A file is written with one kind throughout, so its first
// LF decides: a file without any ends its lines with a CR alone (an old Macintosh's); one
// whose first LF follows a CR ends them with CR LF, and takes only CR LF as a line end, so
// that a CR or LF alone inside a line (a note with a line break of its own, as spreadsheets
// write them) does not split it; one whose first LF stands alone ends them with LF, a CR
// before an LF counting as part of the end. A byte 26 after a CR before any LF is taken
// for the end mark of a file whose lines end in CR.
enum class LineEnds { Cr, Lf, CrLf };
LineEnds lineEndsOf(std::string_view content);

// One line of a text file's content, by the rules of reading it: the text from at (where a
// line starts, before the end of content) up to the next line end of the file's kind
// (lineEndsOf()), or to the end of content for a last line without one. With CR LF ends a
// line may hold a CR or LF alone, with LF ends a CR alone.
struct TextLine {
    std::string_view text;
    std::size_t next = 0; // where the line after it starts: past the line end
    bool holdsLf = false; // with CR LF ends: an LF alone stands in the line
};
inline TextLine lineAt(std::string_view content, LineEnds ends, std::size_t at) {
    const char* const begin = content.data();
    const char* const end = begin + content.size();
    const char* const start = begin + at;
    const char brk = ends == LineEnds::Cr ? '\r' : '\n';
    TextLine line;
    const char* stop = start;
    for (;;) {
        stop =
            static_cast<const char*>(std::memchr(stop, brk, static_cast<std::size_t>(end - stop)));
        if (!stop || ends != LineEnds::CrLf || (stop > start && stop[-1] == '\r'))
            break;
        line.holdsLf = true; // an LF alone: part of the line
        ++stop;
    }
    if (!stop) {
        line.text = std::string_view(start, static_cast<std::size_t>(end - start));
        line.next = content.size();
        return line;
    }
    line.next = static_cast<std::size_t>(stop + 1 - begin);
    if (ends != LineEnds::Cr && stop > start && stop[-1] == '\r')
        --stop;
    line.text = std::string_view(start, static_cast<std::size_t>(stop - start));
    return line;
}

// A byte 26 (Ctrl+Z) at the start of a line ends a text file's text: its lines are those
// that lineAt() reads from the start up to such a line.
inline constexpr char kEndOfText = 26;

// The length of the part of content that ends with its last line break: what is surely
// whole when reading stopped early.
std::size_t wholeLinesLength(std::string_view content);

} // namespace platform
