/*
 * Builds and recognises temporary names separately, sharing just the suffix length, so a change to
 * the letters or layout in one function needs the same change in the other.
 */
#include "platform/tempname.h"

#include <random>

namespace platform {

namespace {
constexpr std::size_t kSuffixLength = 8;
} // namespace

std::string temporaryNameFor(const std::string& base) {
    static std::mt19937 generator{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(kSuffixLength, 'x');
    // sizeof counts the terminating zero; less one, the index stays within 0 to 35.
    for (auto& c : s)
        c = letters[generator() % (sizeof letters - 1)];
    return "." + base + "." + s + ".tmp";
}

bool isTemporaryName(const std::string& name, const std::string& base) {
    const std::string prefix = "." + base + ".";
    const std::string suffix = ".tmp";
    // For "a.txt" the length must be 7 + 8 + 4 = 19; this also keeps the loop below in bounds.
    if (name.size() != prefix.size() + kSuffixLength + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + kSuffixLength; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace platform
