#pragma once
// Looking things up in the catalog in memory: finding a record by a piece of text, and the
// records whose disks are lent out. Both read the store and change nothing.
//
// Texts are compared as a user reads them: letter case does not count (Latin and
// Cyrillic, in Windows-1251), and "ё" is the same letter as "е", as most Russian texts
// write it. Everything else, spaces included, counts as it stands.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog.h"

namespace catalog {

// The text with every letter in its lower-case form and "ё"/"Ё" as "е".
std::string foldForSearch(std::string_view text);
// Whether two texts are the same as the search compares them.
bool sameForSearch(std::string_view a, std::string_view b);

// A search text, ready to be looked for in many records.
class TextSearch {
public:
    explicit TextSearch(std::string_view text);

    // An empty search text finds nothing.
    bool empty() const { return folded_.empty(); }
    // Whether the text occurs in the record's film name, lead actor, note or given-to name.
    bool matches(const RecordStore& store, int row) const;
    // The first record after row `after` that matches, going on from row 1 after the last
    // record (so `after` itself comes last); 0 when no record matches.
    int findAfter(const RecordStore& store, int after) const;
    // Every record that matches, in the order of their rows.
    std::vector<int> allMatches(const RecordStore& store) const;
    // Whether the text occurs in one field's bytes.
    bool occursIn(std::string_view field) const;

private:
    std::string folded_;
};

// The lent disks: the records whose given-to name is not empty (once trimmed), in the
// order of their rows.
std::vector<int> lentRows(const RecordStore& store);

struct LentSummary {
    int films = 0;          // records lent
    std::int64_t disks = 0; // the sum of their disk counts that are whole numbers
    int people = 0;         // distinct given-to names, compared as the search compares
    bool operator==(const LentSummary&) const = default;
};
LentSummary summarizeLent(const RecordStore& store, const std::vector<int>& rows);

} // namespace catalog
