#include "platform/files.h"

#include <cstring>
#include <utility>

namespace platform {

namespace {
constexpr std::size_t kChunk = 64 * 1024;
// Writes go out in larger pieces: a full catalog then takes two system calls, not dozens.
constexpr std::size_t kWriteChunk = 1024 * 1024;
constexpr char kEndOfText = 26; // Ctrl+Z at the start of a line ends the text
constexpr int kFileNotOpen = 103;
} // namespace

std::string executableFolder() {
    const std::string exe = os::executablePath();
    const auto slash = exe.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool fileExists(const std::string& path) {
    return os::isRegularFile(path);
}

TextFile::TextFile() = default;

TextFile::~TextFile() {
    abandon();
}

void TextFile::assign(std::string path) {
    abandon();
    path_ = std::move(path);
}

bool TextFile::isOpen() const {
    return reader_ || writer_;
}

void TextFile::reset() {
    abandon();
    reader_ = os::openForReading(path_);
}

void TextFile::rewrite() {
    abandon();
    writer_ = os::beginReplace(path_);
    buffer_.reserve(kWriteChunk + kChunk);
}

bool TextFile::fillBuffer() {
    if (bufferPos_ > 0) {
        buffer_.erase(0, bufferPos_);
        bufferPos_ = 0;
    }
    const std::size_t old = buffer_.size();
    buffer_.resize(old + kChunk);
    std::size_t n = 0;
    try {
        n = os::read(*reader_, buffer_.data() + old, kChunk);
    } catch (...) {
        buffer_.resize(old);
        abandon();
        throw;
    }
    buffer_.resize(old + n);
    if (n == 0)
        atEnd_ = true;
    return n > 0;
}

bool TextFile::eof() {
    if (!reader_)
        throw EInOutError(kFileNotOpen);
    if (bufferPos_ >= buffer_.size() && (atEnd_ || !fillBuffer()))
        return true;
    return buffer_[bufferPos_] == kEndOfText;
}

std::string TextFile::readLine() {
    std::string line;
    readLine(line);
    return line;
}

std::uint64_t TextFile::fileSize() const {
    if (!reader_)
        throw EInOutError(kFileNotOpen);
    return os::fileSize(*reader_);
}

void TextFile::readLine(std::string& line) {
    if (!reader_)
        throw EInOutError(kFileNotOpen);
    std::size_t searchFrom = bufferPos_;
    for (;;) {
        const char* start = buffer_.data() + searchFrom;
        const void* nl = std::memchr(start, '\n', buffer_.size() - searchFrom);
        if (nl) {
            const std::size_t end = static_cast<const char*>(nl) - buffer_.data();
            std::size_t textEnd = end;
            if (textEnd > bufferPos_ && buffer_[textEnd - 1] == '\r')
                --textEnd;
            line.assign(buffer_, bufferPos_, textEnd - bufferPos_);
            bufferPos_ = end + 1;
            return;
        }
        const std::size_t scanned = buffer_.size() - bufferPos_;
        if (atEnd_ || !fillBuffer()) {
            if (bufferPos_ >= buffer_.size()) {
                abandon();
                throw EInOutError(100);
            }
            // The last line of a file without a final line break.
            line.assign(buffer_, bufferPos_);
            bufferPos_ = buffer_.size();
            return;
        }
        searchFrom = bufferPos_ + scanned; // fillBuffer moved the unread text to the front
    }
}

void TextFile::flushBuffer() {
    if (buffer_.empty())
        return;
    try {
        os::writeAll(*writer_, buffer_.data(), buffer_.size());
    } catch (...) {
        abandon();
        throw;
    }
    buffer_.clear();
}

void TextFile::write(std::string_view text) {
    if (!writer_)
        throw EInOutError(kFileNotOpen);
    buffer_.append(text);
    if (buffer_.size() >= kWriteChunk)
        flushBuffer();
}

void TextFile::writeLine(std::string_view text) {
    write(text);
    write("\r\n");
}

void TextFile::close() {
    if (reader_) {
        auto reader = std::move(reader_);
        abandon();
        os::closeReading(std::move(reader));
    } else if (writer_) {
        flushBuffer();
        auto writer = std::move(writer_);
        abandon();
        os::commitReplace(std::move(writer));
    } else {
        throw EInOutError(kFileNotOpen);
    }
}

void TextFile::abandon() noexcept {
    reader_.reset();
    writer_.reset();
    buffer_.clear();
    bufferPos_ = 0;
    atEnd_ = false;
}

} // namespace platform
