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
    return os::folderOf(os::executablePath());
}

std::string joinPath(const std::string& folder, const std::string& name) {
    return os::joinPath(folder, name);
}

bool fileExists(const std::string& path) {
    return os::existsAsFile(path);
}

TextFile::TextFile() = default;

TextFile::~TextFile() {
    abandon();
}

void TextFile::assign(std::string path) {
    abandon();
    path_ = std::move(path);
    stamp_.reset();
}

bool TextFile::isOpen() const {
    return reader_ || writer_;
}

void TextFile::reset() {
    abandon();
    reader_ = os::openForReading(path_);
    stamp_ = os::stamp(*reader_);
}

void TextFile::rewrite(const std::optional<FileStamp>& expected) {
    abandon();
    writer_ = os::beginReplace(path_, expected);
    buffer_.reserve(kWriteChunk + kChunk);
}

bool TextFile::createNew() {
    abandon();
    const auto created = os::createNew(path_);
    if (created)
        stamp_ = created;
    return created.has_value();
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

std::uint64_t TextFile::fileSize() const {
    if (!reader_)
        throw EInOutError(kFileNotOpen);
    return os::stamp(*reader_).size;
}

void TextFile::readLine(std::string& line) {
    if (!reader_)
        throw EInOutError(kFileNotOpen);
    std::size_t searchFrom = bufferPos_;
    for (;;) {
        // The line ends at the first LF or CR; a CR is the whole line break unless an LF
        // follows it, which then belongs to it.
        const char* start = buffer_.data() + searchFrom;
        const std::size_t length = buffer_.size() - searchFrom;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', length));
        const char* cr = static_cast<const char*>(
            std::memchr(start, '\r', lf ? static_cast<std::size_t>(lf - start) : length));
        if (cr && cr + 1 == buffer_.data() + buffer_.size() && !atEnd_) {
            // A CR as the last byte read so far: whether an LF follows is in the next piece.
            const std::size_t beforeCr = static_cast<std::size_t>(cr - buffer_.data()) - bufferPos_;
            fillBuffer(); // moves the unread text to the front, and may move the buffer
            searchFrom = bufferPos_ + beforeCr;
            continue;
        }
        if (cr || lf) {
            const std::size_t end = static_cast<std::size_t>((cr ? cr : lf) - buffer_.data());
            line.assign(buffer_, bufferPos_, end - bufferPos_);
            bufferPos_ = end + 1;
            if (cr && bufferPos_ < buffer_.size() && buffer_[bufferPos_] == '\n')
                ++bufferPos_;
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
    if (buffer_.empty() && text.size() >= kWriteChunk) {
        // A whole text at once goes out as it is, without a copy through the buffer.
        try {
            os::writeAll(*writer_, text.data(), text.size());
        } catch (...) {
            abandon();
            throw;
        }
        return;
    }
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
        stamp_ = os::commitReplace(std::move(writer));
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
