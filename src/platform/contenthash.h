#pragma once
// A hash of a file's bytes, kept so that a later look at the file can tell whether its
// content is still the same when its time of last write cannot (coarse clocks, a touch).

#include <cstdint>
#include <string_view>

namespace platform {

// XXH64 with seed 0: a catalog of 1.7 MB hashes in a fraction of a millisecond, and two
// different contents give the same value with a chance of one in 2^64.
std::uint64_t contentHash(std::string_view bytes) noexcept;

} // namespace platform
