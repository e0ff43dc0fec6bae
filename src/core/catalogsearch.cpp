#include "core/catalogsearch.h"

#include <array>
#include <unordered_set>

namespace catalog {

namespace {

// Each Windows-1251 byte's folded form: one table look-up a byte keeps a search over the
// whole catalog within a few milliseconds.
constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> fold{};
    for (int b = 0; b < 256; ++b)
        fold[b] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b)
        fold[b] = static_cast<unsigned char>(b + 32);
    // А..Я are 0xC0..0xDF, а..я 0xE0..0xFF.
    for (int b = 0xC0; b <= 0xDF; ++b)
        fold[b] = static_cast<unsigned char>(b + 32);
    // The Cyrillic letters of the other Slavic languages, upper case to lower case.
    constexpr std::pair<int, int> pairs[] = {
        {0x80, 0x90}, // Ђ ђ
        {0x81, 0x83}, // Ѓ ѓ
        {0x8A, 0x9A}, // Љ љ
        {0x8C, 0x9C}, // Њ њ
        {0x8D, 0x9D}, // Ќ ќ
        {0x8E, 0x9E}, // Ћ ћ
        {0x8F, 0x9F}, // Џ џ
        {0xA1, 0xA2}, // Ў ў
        {0xA3, 0xBC}, // Ј ј
        {0xA5, 0xB4}, // Ґ ґ
        {0xAA, 0xBA}, // Є є
        {0xAF, 0xBF}, // Ї ї
        {0xB2, 0xB3}, // І і
        {0xBD, 0xBE}, // Ѕ ѕ
    };
    for (const auto& [upper, lower] : pairs)
        fold[upper] = static_cast<unsigned char>(lower);
    // Ё and ё read as е.
    fold[0xA8] = 0xE5;
    fold[0xB8] = 0xE5;
    return fold;
}

constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

inline unsigned char folded(char c) {
    return kFold[static_cast<unsigned char>(c)];
}

constexpr int kSearchedColumns[] = {colName, colRol, colText, colOut};

// Whole numbers only: "1500" counts, "2-3" or "-" (as a spin edit may hold them) do not.
bool readWholeNumber(std::string_view text, std::int64_t& value) {
    if (text.empty() || text.size() > 18)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

std::string foldForSearch(std::string_view text) {
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(folded(text[i]));
    return out;
}

bool sameForSearch(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    return true;
}

TextSearch::TextSearch(std::string_view text) : folded_(foldForSearch(text)) {}

bool TextSearch::occursIn(std::string_view field) const {
    const std::size_t n = folded_.size();
    if (n == 0 || n > field.size())
        return false;
    const unsigned char first = static_cast<unsigned char>(folded_[0]);
    const std::size_t lastStart = field.size() - n;
    for (std::size_t i = 0; i <= lastStart; ++i) {
        if (folded(field[i]) != first)
            continue;
        std::size_t k = 1;
        while (k < n && folded(field[i + k]) == static_cast<unsigned char>(folded_[k]))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

bool TextSearch::matches(const RecordStore& store, int row) const {
    for (const int column : kSearchedColumns)
        if (occursIn(store.field(row, column)))
            return true;
    return false;
}

int TextSearch::findAfter(const RecordStore& store, int after) const {
    const int n = store.recordCount();
    if (empty() || n == 0)
        return 0;
    // From the entry row or the header, the search starts at the first record.
    int start = after >= 1 && after <= n ? after : 0;
    for (int i = 1; i <= n; ++i) {
        const int row = (start + i - 1) % n + 1;
        if (matches(store, row))
            return row;
    }
    return 0;
}

std::vector<int> TextSearch::allMatches(const RecordStore& store) const {
    std::vector<int> rows;
    if (empty())
        return rows;
    for (int r = 1; r <= store.recordCount(); ++r)
        if (matches(store, r))
            rows.push_back(r);
    return rows;
}

std::vector<int> lentRows(const RecordStore& store) {
    std::vector<int> rows;
    for (int r = 1; r <= store.recordCount(); ++r)
        if (!trimControls(store.field(r, colOut)).empty())
            rows.push_back(r);
    return rows;
}

LentSummary summarizeLent(const RecordStore& store, const std::vector<int>& rows) {
    LentSummary summary;
    std::unordered_set<std::string> people;
    for (const int r : rows) {
        ++summary.films;
        std::int64_t disks = 0;
        if (readWholeNumber(trimControls(store.field(r, colKol)), disks))
            summary.disks += disks;
        people.insert(foldForSearch(trimControls(store.field(r, colOut))));
    }
    summary.people = static_cast<int>(people.size());
    return summary;
}

} // namespace catalog
