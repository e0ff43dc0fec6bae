/*
 * Folds a byte stream into 64 bits: add mixes each full 32-byte stripe into four lanes and holds a
 * shorter rest in pending_, and value blends lanes, total length and that rest. Where the stream
 * is cut into pieces does not change the result. Since value alters no member, bytes may still be
 * added after it.
 */
#include "platform/contenthash.h"

#include <bit>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9u;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63u;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5u;

// Copied with memcpy because p may be unaligned, and swapped on big-endian machines so that the
// same bytes hash alike everywhere.
std::uint64_t read64(const char* p) noexcept {
    std::uint64_t v = 0;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

std::uint32_t read32(const char* p) noexcept {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}

std::uint64_t stripeRound(std::uint64_t acc, std::uint64_t input) noexcept {
    acc += input * kPrime2;
    return std::rotl(acc, 31) * kPrime1;
}

std::uint64_t mergeRound(std::uint64_t acc, std::uint64_t value) noexcept {
    acc ^= stripeRound(0, value);
    return acc * kPrime1 + kPrime4;
}

void stripe(std::uint64_t (&lanes)[4], const char* p) noexcept {
    lanes[0] = stripeRound(lanes[0], read64(p));
    lanes[1] = stripeRound(lanes[1], read64(p + 8));
    lanes[2] = stripeRound(lanes[2], read64(p + 16));
    lanes[3] = stripeRound(lanes[3], read64(p + 24));
}

} // namespace

ContentHasher& ContentHasher::add(std::string_view bytes) noexcept {
    if (bytes.empty()) // its data may be null, which memcpy must not be given
        return *this;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    total_ += bytes.size();
    // pendingSize_ stays below 32 between calls: 10 held and 15 new bytes only wait here, while a
    // sum of exactly 32 goes on to be folded.
    if (pendingSize_ + bytes.size() < 32) {
        std::memcpy(pending_ + pendingSize_, p, bytes.size());
        pendingSize_ += bytes.size();
        return *this;
    }
    if (pendingSize_ > 0) {
        // With 20 bytes held and 50 new, 12 complete the stripe, 32 are folded straight from the
        // input and 6 are held.
        const std::size_t fill = 32 - pendingSize_;
        std::memcpy(pending_ + pendingSize_, p, fill);
        stripe(lanes_, pending_);
        p += fill;
        pendingSize_ = 0;
    }
    for (; p + 32 <= end; p += 32)
        stripe(lanes_, p);
    pendingSize_ = static_cast<std::size_t>(end - p);
    std::memcpy(pending_, p, pendingSize_);
    return *this;
}

std::uint64_t ContentHasher::value() const noexcept {
    std::uint64_t h;
    // Below 32 bytes no stripe was folded, so the lanes hold only their starting values and are
    // left out.
    if (total_ >= 32) {
        const auto& v = lanes_;
        h = std::rotl(v[0], 1) + std::rotl(v[1], 7) + std::rotl(v[2], 12) + std::rotl(v[3], 18);
        for (const std::uint64_t lane : v)
            h = mergeRound(h, lane);
    } else {
        h = kPrime5;
    }
    h += total_;
    const char* p = pending_;
    const char* const end = p + pendingSize_;
    // The rest of 0 to 31 bytes goes in by falling sizes: 15 bytes are one eight, one four and
    // three single bytes.
    for (; p + 8 <= end; p += 8) {
        h ^= stripeRound(0, read64(p));
        h = std::rotl(h, 27) * kPrime1 + kPrime4;
    }
    if (p + 4 <= end) {
        h ^= std::uint64_t{read32(p)} * kPrime1;
        h = std::rotl(h, 23) * kPrime2 + kPrime3;
        p += 4;
    }
    for (; p < end; ++p) {
        // Without the cast to unsigned char, a byte from 0x80 up would be sign-extended where char
        // is signed, and the hash would differ.
        h ^= std::uint64_t{static_cast<unsigned char>(*p)} * kPrime5;
        h = std::rotl(h, 11) * kPrime1;
    }
    // Multiplication carries changes only towards higher bits; these shifts bring them back down
    // to the low ones.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

std::uint64_t contentHash(std::string_view bytes) noexcept {
    return ContentHasher().add(bytes).value();
}

} // namespace platform
