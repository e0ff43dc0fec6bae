#pragma once
// The actor list rule: which lead actors the actor combo box offers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace catalog {

// The test of the actor list: v is added when it is not empty and no item has exactly the
// same bytes (no folding of case, no trimming). The items are hashed so that loading a
// large catalog stays linear; their sorted order belongs to the combo box that shows them.
class ActorList {
public:
    // True when v was added (the caller then shows it at its sorted place).
    bool offer(std::string_view v) { return !add(v).empty(); }
    // The same, giving the list's own copy of the item added (valid as long as the list),
    // or an empty view when v was not added.
    std::string_view add(std::string_view v);
    bool contains(std::string_view v) const;
    std::size_t size() const { return items_.size(); }
    // The items in the order they were added (0 <= i < size()).
    std::string_view item(std::size_t i) const { return items_[i].bytes; }
    // Makes room for n more items, so that offering them moves nothing.
    void reserve(std::size_t n);

private:
    // Loading offers every record's actor: an open table of small slots (which stays in
    // the processor's cache for a large catalog) over the items in the order they came,
    // with the items' bytes in a few large blocks, makes no allocation per item and finds
    // most of them at the first slot.
    struct Item {
        std::uint64_t hash;
        std::string_view bytes;
    };
    static std::uint64_t hashOf(std::string_view v);
    // The slot that holds v, or the free one where it belongs.
    std::size_t slotOf(std::string_view v, std::uint64_t hash) const;
    void rehash(std::size_t slots);
    std::string_view keep(std::string_view v);

    std::vector<Item> items_;
    // 1 + the index of an item in items_, or 0 for a free slot; a power of two of them, at
    // most three quarters in use.
    std::vector<std::uint32_t> slots_;
    std::vector<std::unique_ptr<char[]>> blocks_; // the items' bytes; they never move
    std::size_t blockLeft_ = 0;
};

} // namespace catalog
