#pragma once
// Test helpers over real files in a fresh temporary folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const;

private:
    std::string path_;
};

// Paths are UTF-8, as the program's own are, on every system.
std::filesystem::path fsPath(const std::string& utf8);
std::string utf8Of(const std::filesystem::path& path);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);
void makeFolder(const std::string& path);
// Takes every write permission away: mode 0444 on POSIX, the read-only attribute on Windows.
void makeReadOnly(const std::string& path);
// Names of the entries in a folder, sorted ("." and ".." left out).
std::string listFolder(const std::string& path);

} // namespace testsupport
