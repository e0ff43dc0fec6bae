#pragma once
// A hash of a file's bytes, kept so that a later look at the file can tell whether its
// content is still the same when its time of last write cannot (coarse clocks, a touch).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// XXH64 with seed 0: a catalog of 1.7 MB hashes in a fraction of a millisecond, and two
// different contents give the same value with a chance of one in 2^64.
std::uint64_t contentHash(std::string_view bytes) noexcept;

// The same hash over bytes that come in pieces (a file read a piece at a time, so that
// nothing needs memory for all of it).
class ContentHasher {
public:
    ContentHasher& add(std::string_view bytes) noexcept;
    std::uint64_t value() const noexcept;

private:
    std::uint64_t lanes_[4] = {0x9E3779B185EBCA87u + 0xC2B2AE3D27D4EB4Fu, 0xC2B2AE3D27D4EB4Fu, 0,
                               0 - 0x9E3779B185EBCA87u};
    std::uint64_t total_ = 0;
    char pending_[32] = {}; // the start of a 32-byte stripe not yet complete
    std::size_t pendingSize_ = 0;
};

} // namespace platform
