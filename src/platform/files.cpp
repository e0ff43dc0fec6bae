#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

namespace {
constexpr std::size_t kChunk = 64 * 1024;
// Writes go out in larger pieces: a full catalog then takes two system calls, not dozens.
constexpr std::size_t kWriteChunk = 1024 * 1024;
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

bool sameFile(const std::string& a, const std::string& b) {
    const auto first = os::currentStamp(a);
    const auto second = os::currentStamp(b);
    // The whole stamp, not only the file's number: some FUSE drivers (fusefat) give every
    // file the same one, and one file seen twice at once has the same size and time too.
    return first && second && *first == *second;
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

void TextFile::readAll(Bytes& text) {
    if (!reader_)
        throw EInOutError(kFileNotOpen);
    // Room for the size the file had when it was opened, and a little more for the read
    // that finds its end, asked for in one call: the system then hands over the whole file
    // in as few as it can. A read that fails part-way leaves everything read before it.
    std::size_t filled = text.size();
    std::size_t room = filled + static_cast<std::size_t>(os::stamp(*reader_).size) + 4096;
    for (;;) {
        if (filled == room)
            room += std::max(kChunk, room / 2); // the file has grown since
        text.resize(room);
        std::size_t n = 0;
        try {
            n = os::read(*reader_, text.data() + filled, room - filled);
        } catch (...) {
            text.resize(filled);
            abandon();
            throw;
        }
        filled += n;
        if (n == 0)
            break;
    }
    text.resize(filled);
}

std::size_t TextFile::readSome(char* data, std::size_t size) {
    if (!reader_)
        throw EInOutError(kFileNotOpen);
    try {
        return os::read(*reader_, data, size);
    } catch (...) {
        abandon();
        throw;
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
}

LineEnds lineEndsOf(std::string_view content) {
    const std::size_t lf = content.find('\n');
    if (lf == std::string_view::npos ||
        content.substr(0, lf).find("\r\x1A") != std::string_view::npos)
        return LineEnds::Cr;
    return lf > 0 && content[lf - 1] == '\r' ? LineEnds::CrLf : LineEnds::Lf;
}

std::size_t wholeLinesLength(std::string_view content) {
    const std::size_t lastBreak = content.find_last_of("\r\n");
    return lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
}

} // namespace platform
