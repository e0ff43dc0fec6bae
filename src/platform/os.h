#pragma once
// The operating system's side of the file layer. Every system call of the core stands in
// the one implementation file of this header (os_posix.cpp), so that a Windows one can
// stand beside it. Each function throws EInOutError with a Windows-numbered code.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/errors.h"

namespace platform::os {

struct ReadHandle;
struct WriteHandle;

struct HandleDeleter {
    void operator()(ReadHandle* h) const noexcept;
    void operator()(WriteHandle* h) const noexcept; // abandons an unfinished replacement
};
using ReadFile = std::unique_ptr<ReadHandle, HandleDeleter>;
using WriteFile = std::unique_ptr<WriteHandle, HandleDeleter>;

// Opens an existing file for reading with a shared lock.
ReadFile openForReading(const std::string& path);
// Reads up to size bytes; 0 at the end of the file.
std::size_t read(ReadHandle& h, char* data, std::size_t size);
// The file's size in bytes when it was opened.
std::uint64_t fileSize(const ReadHandle& h) noexcept;
// Closes the file, reporting a failure of the close itself.
void closeReading(ReadFile h);

// Prepares a replacement of target: checks that an existing target may be written and
// is not held by another program (and holds it meanwhile), then creates a temporary
// file beside it with the target's permission bits.
WriteFile beginReplace(const std::string& target);
void writeAll(WriteHandle& h, const char* data, std::size_t size);
// Syncs the temporary file, renames it over the target and syncs the folder.
// On failure the temporary file is removed and the target left as it was.
void commitReplace(WriteFile h);

bool isRegularFile(const std::string& path) noexcept;
std::string executablePath();

} // namespace platform::os
