#include "core/actorlist.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace catalog {

std::uint64_t ActorList::hashOf(std::string_view v) {
    // Names are short: each eight bytes are multiplied by a constant of their own, all at
    // once rather than one after the other, and the sum is mixed.
    static constexpr std::uint64_t kOdd[8] = {
        0x9E3779B97F4A7C15u, 0xBF58476D1CE4E5B9u, 0x94D049BB133111EBu, 0xD6E8FEB86659FD93u,
        0xA0761D6478BD642Fu, 0xE7037ED1A0B428DBu, 0x8EBC6AF09C88C6E3u, 0x589965CC75374CC3u};
    const auto eightAt = [&](std::size_t at) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, v.data() + at, 8);
        return eight;
    };
    std::uint64_t sum = v.size();
    std::size_t at = 0;
    for (; at + 8 <= v.size(); at += 8)
        sum += eightAt(at) * kOdd[(at / 8) % 8];
    // The last eight bytes again rather than a copy of fewer: a fixed-size read is one load.
    std::uint64_t rest = 0;
    if (v.size() >= 8) {
        rest = eightAt(v.size() - 8);
    } else {
        for (const char c : v)
            rest = rest << 8 | static_cast<unsigned char>(c);
    }
    sum += (rest ^ kOdd[0]) * kOdd[7];
    sum ^= sum >> 32;
    sum *= kOdd[3];
    return sum ^ (sum >> 29);
}

std::size_t ActorList::slotOf(std::string_view v, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots_[i] == 0)
            return i;
        const Item& item = items_[slots_[i] - 1];
        if (item.hash == hash && item.bytes == v)
            return i;
    }
}

bool ActorList::contains(std::string_view v) const {
    return !v.empty() && !slots_.empty() && slots_[slotOf(v, hashOf(v))] != 0;
}

namespace {

// The table size that holds n items at most three quarters full.
std::size_t slotsFor(std::size_t n) {
    return std::bit_ceil(std::max<std::size_t>(64, n + n / 3 + 1));
}

} // namespace

void ActorList::reserve(std::size_t n) {
    items_.reserve(size() + n);
    if (slotsFor(size() + n) > slots_.size())
        rehash(slotsFor(size() + n));
}

std::string_view ActorList::add(std::string_view v) {
    if (v.empty())
        return {};
    if (slotsFor(size() + 1) > slots_.size())
        rehash(2 * slotsFor(size() + 1));
    const std::uint64_t hash = hashOf(v);
    std::uint32_t& slot = slots_[slotOf(v, hash)];
    if (slot != 0)
        return {};
    items_.push_back({hash, keep(v)});
    slot = static_cast<std::uint32_t>(items_.size());
    return items_.back().bytes;
}

void ActorList::rehash(std::size_t slots) {
    slots_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t k = 0; k < items_.size(); ++k) {
        std::size_t i = items_[k].hash & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(k + 1);
    }
}

std::string_view ActorList::keep(std::string_view v) {
    constexpr std::size_t kBlock = 64 * 1024;
    // A long item gets a block of its own, so that the current block's room is not wasted.
    if (v.size() > kBlock / 4) {
        blocks_.insert(blocks_.begin(), std::make_unique_for_overwrite<char[]>(v.size()));
        v.copy(blocks_.front().get(), v.size());
        return {blocks_.front().get(), v.size()};
    }
    if (v.size() > blockLeft_) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
        blockLeft_ = kBlock;
    }
    char* at = blocks_.back().get() + (kBlock - blockLeft_);
    v.copy(at, v.size());
    blockLeft_ -= v.size();
    return {at, v.size()};
}

} // namespace catalog
