/*
 * Gives a test a folder of its own and the means to fill, read and list it. Paths travel as UTF-8
 * strings and become filesystem paths only through fsPath(), with utf8Of() as the way back.
 * Helpers that cannot do their work throw, while the TempDir destructor passes over errors.
 */
#include "tempdir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

namespace {
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif
} // namespace

fs::path fsPath(const std::string& utf8) {
    // A path made from a plain std::string would be read in the system's code page on Windows;
    // char8_t marks the bytes as UTF-8 everywhere.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("brelvo-test-" + std::to_string(random()));
        // False means the name is already taken, so the next attempt draws another. Other failures
        // throw at once.
        if (fs::create_directory(candidate)) {
            // The user's own, as mkdtemp makes it: tests that act as another user set the
            // folder's permissions themselves.
            fs::permissions(candidate, fs::perms::owner_all);
            path_ = utf8Of(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests make files and folders read-only; give write permission back so they can go.
    const fs::path root = fsPath(path_);
    // Each entry gets its permissions before the iterator steps on, since that step may descend
    // into it and needs a folder it can open.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, ec);
    fs::permissions(root, fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
}

std::string TempDir::file(std::string_view name) const {
    return path_ + kSeparator + std::string(name);
}

std::string readFile(const std::string& path) {
    std::ifstream in(fsPath(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // Stream buffer iterators skip no whitespace, and with binary mode CR LF and null bytes arrive
    // as stored.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void makeFolder(const std::string& path) {
    fs::create_directory(fsPath(path));
}

void makeReadOnly(const std::string& path) {
    // Replaces the whole mode, so execute bits go too.
    fs::permissions(fsPath(path),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

std::string listFolder(const std::string& path) {
    // The set does the sorting, since directory_iterator promises no order. An empty folder gives
    // an empty string, two files "base.bak base.txt".
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fsPath(path)))
        names.insert(utf8Of(entry.path().filename()));
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : " ") + n;
    return out;
}

} // namespace testsupport
