/*
 * Converts text between Windows-1251, UTF-8 and UTF-16, and recognises which of the Unicode forms
 * a file's bytes are in. UTF-8 input is taken apart one character at a time by nextUtf8Char and
 * each character looked up with cp1251ByteOf; output in UTF-8 is built by appendUtf8. The lookups
 * from character to byte or to substitute text are binary searches, so their tables must be sorted
 * by character. Nothing is kept between calls: the functions share constant tables only.
 */
#include "platform/cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace codepage {

namespace {

// Bytes 0x80..0xFF. Below 0x80 the code page is ASCII.
// clang-format off
constexpr std::array<char16_t, 128> kUpperHalf = {
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021', // 80
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F', // 88
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014', // 90
    u'\u0098', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F', // 98
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7', // A0
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407', // A8
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7', // B0
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457', // B8
    // C0..FF: А..я, in the order of the alphabet without Ё and ё.
    u'\u0410', u'\u0411', u'\u0412', u'\u0413', u'\u0414', u'\u0415', u'\u0416', u'\u0417',
    u'\u0418', u'\u0419', u'\u041A', u'\u041B', u'\u041C', u'\u041D', u'\u041E', u'\u041F',
    u'\u0420', u'\u0421', u'\u0422', u'\u0423', u'\u0424', u'\u0425', u'\u0426', u'\u0427',
    u'\u0428', u'\u0429', u'\u042A', u'\u042B', u'\u042C', u'\u042D', u'\u042E', u'\u042F',
    u'\u0430', u'\u0431', u'\u0432', u'\u0433', u'\u0434', u'\u0435', u'\u0436', u'\u0437',
    u'\u0438', u'\u0439', u'\u043A', u'\u043B', u'\u043C', u'\u043D', u'\u043E', u'\u043F',
    u'\u0440', u'\u0441', u'\u0442', u'\u0443', u'\u0444', u'\u0445', u'\u0446', u'\u0447',
    u'\u0448', u'\u0449', u'\u044A', u'\u044B', u'\u044C', u'\u044D', u'\u044E', u'\u044F',
};
// clang-format on

struct Entry {
    char16_t ch;
    unsigned char byte;
};

// The upper half by character, for the way back; made once, at compile time.
constexpr std::array<Entry, 128> sortedByChar() {
    std::array<Entry, 128> entries{};
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = {kUpperHalf[i], static_cast<unsigned char>(0x80 + i)};
    // kUpperHalf is in byte order, which is not character order: byte 0x88 is U+20AC, yet 0xA0 is
    // U+00A0. cp1251ByteOf's binary search needs the latter order.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.ch < b.ch; });
    return entries;
}
constexpr std::array<Entry, 128> kByChar = sortedByChar();

// Writes one to four bytes by the size of ch: U+0410 gives 0xC0 | 0x10 and 0x80 | 0x10, that is D0
// 90. Surrogates and values past U+10FFFF are not checked for here, so the caller must not pass
// them; utf16ToUtf8 replaces lone surrogates first.
void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// The next character of UTF-8 text at i, advancing i past it; -1 for a byte that does not
// start a valid sequence (then i moves by that byte alone).
std::int32_t nextUtf8Char(std::string_view s, std::size_t& i) {
    // The caller must make sure that i is below s.size(). From here i stands just past the lead
    // byte, which is where each failing return leaves it.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    int length;
    std::int32_t ch;
    // The smallest character that needs this many bytes. C1 81 would decode to 0x41, which is
    // below 0x80 and so an overlong form.
    std::int32_t least;
    if ((lead & 0xE0) == 0xC0) {
        length = 1, ch = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2, ch = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3, ch = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    // The continuation bytes are read through j, and i follows only once the whole sequence has
    // proved valid. E2 82 at the end of the text therefore gives -1 twice, once for each byte, and
    // a valid character right after a broken one is not swallowed.
    std::size_t j = i;
    for (int k = 0; k < length; ++k, ++j) {
        if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80)
            return -1;
        ch = (ch << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return -1;
    i = j;
    return ch;
}

// True when a letter of the Cyrillic block, U+0400..U+047F, starts at i: its lead byte 0xD0
// or 0xD1 and one continuation byte, which is always a valid sequence of two bytes.
inline bool twoByteCyrillic(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    return (lead == 0xD0 || lead == 0xD1) && i + 1 < s.size() &&
           (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80;
}

} // namespace

char32_t charOfCp1251(unsigned char byte) noexcept {
    return byte < 0x80 ? char32_t{byte} : char32_t{kUpperHalf[byte - 0x80]};
}

int cp1251ByteOf(char32_t ch) noexcept {
    if (ch < 0x80)
        return static_cast<int>(ch);
    // The 64 letters stand in the same order in both sets, so an offset is enough: U+0430 is 0xC0
    // + 0x20 = 0xE0. Ё (U+0401) and ё (U+0451) lie outside this range and are found by the search
    // below.
    if (ch >= 0x410 && ch <= 0x44F) // the alphabet, the commonest case by far
        return static_cast<int>(0xC0 + (ch - 0x410));
    // lower_bound gives the first entry not below ch, which may be a different character or the
    // end, hence both tests before its byte is used.
    const auto it = std::lower_bound(kByChar.begin(), kByChar.end(), ch,
                                     [](const Entry& e, char32_t c) { return e.ch < c; });
    return it != kByChar.end() && it->ch == ch ? it->byte : -1;
}

std::string fromCp1251(std::string_view bytes) {
    std::string out;
    // Two bytes for each one suit Cyrillic letters. Characters such as the dash U+2014 take three,
    // so the string may still have to grow.
    out.reserve(bytes.size() * 2);
    for (char b : bytes)
        appendUtf8(out, charOfCp1251(static_cast<unsigned char>(b)));
    return out;
}

std::string toCp1251(std::string_view utf8, bool* ok) {
    // Each character takes one byte here and at least one there: room for as many bytes.
    std::string out(utf8.size(), '\0');
    char* const begin = out.data();
    char* at = begin;
    bool encodable = true;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            *at++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        std::int32_t ch;
        if (twoByteCyrillic(utf8, i)) { // the commonest case beyond ASCII by far
            // Within each lead byte the letters run on without a gap, so adding a constant is
            // enough: А is D0 90 and 0x90 + 0x30 = 0xC0, р is D1 80 and 0x80 + 0x70 = 0xF0, я is
            // D1 8F and becomes 0xFF.
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            i += 2;
            // А..п (U+0410..U+043F) and р..я (U+0440..U+044F): the code page's 0xC0..0xFF.
            if (lead == 0xD0 && next >= 0x90) {
                *at++ = static_cast<char>(next + 0x30);
                continue;
            }
            if (lead == 0xD1 && next < 0x90) {
                *at++ = static_cast<char>(next + 0x70);
                continue;
            }
            // What is left of the block, such as Ё (D0 81, U+0401), is decoded here and goes
            // through the table. i has already moved past both bytes.
            ch = ((lead & 0x1F) << 6) | (next & 0x3F);
        } else {
            ch = nextUtf8Char(utf8, i);
        }
        // Malformed input and a character without a byte end alike, but not in number: a valid
        // three-byte character gives one "?", a broken sequence one for each byte that fails.
        const int byte = ch < 0 ? -1 : cp1251ByteOf(static_cast<char32_t>(ch));
        if (byte < 0) {
            encodable = false;
            *at++ = '?';
        } else {
            *at++ = static_cast<char>(byte);
        }
    }
    // The string was made as long as the input; every two-byte letter, for one, leaves a byte
    // unused at the end.
    out.resize(static_cast<std::size_t>(at - begin));
    if (ok)
        *ok = encodable;
    return out;
}

Utf8Reading readAsUtf8(std::string_view bytes) noexcept {
    Utf8Reading reading;
    // Each turn of the loop counts one character in its increment, whatever number of bytes the
    // body takes. Empty input is valid with no characters.
    for (std::size_t i = 0; i < bytes.size(); ++reading.characters) {
        // Most of a catalog is ASCII: eight bytes at a time until a byte beyond it.
        if (i + 8 <= bytes.size()) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, bytes.data() + i, 8);
            // The mask picks the top bit of each of the eight bytes, so the test does not depend
            // on the machine's byte order.
            if ((eight & 0x8080808080808080u) == 0) {
                i += 8;
                // Seven, because the loop's own increment adds the eighth.
                reading.characters += 7;
                continue;
            }
        }
        // Reached when one of the next eight bytes is beyond ASCII, or fewer than eight remain. A
        // single character is taken, then the test of eight is tried again from the new place.
        if (twoByteCyrillic(bytes, i))
            i += 2;
        else if (nextUtf8Char(bytes, i) < 0)
            return {false, 0};
    }
    return reading;
}

bool isUtf16Text(std::string_view bytes) noexcept {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return true;
    // Without a mark the first LF decides. It needs at least one whole character before it, so an
    // LF at place 0 or 1 proves nothing.
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos || lf < 2)
        return false;
    for (const bool bigEndian : {false, true}) {
        // In little-endian text LF is 0A 00 and the 0A stands at an even place; in big-endian text
        // it is 00 0A and the 0A stands at an odd one. For 41 00 0A 00 the LF is at 2 and its NUL
        // at 3; for 00 41 00 0A they are at 3 and 2.
        const std::size_t low = bigEndian ? 1 : 0; // where a character's low byte is
        const std::size_t high = bigEndian ? lf - 1 : lf + 1;
        // An LF that is the last byte of the input has no high byte after it, so it cannot be
        // little-endian.
        if (lf % 2 != low || high >= bytes.size() || bytes[high] != '\0')
            continue;
        bool lowBytesHoldNoNul = true;
        for (std::size_t i = low; i < lf && lowBytesHoldNoNul; i += 2)
            lowBytesHoldNoNul = bytes[i] != '\0';
        if (lowBytesHoldNoNul)
            return true;
    }
    return false;
}

std::size_t utf8ToCp1251(std::string_view bytes, char* out, std::vector<std::size_t>& foreign) {
    if (bytes.starts_with(kUtf8ByteOrderMark))
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    // n counts characters, so it is both the place in out and the final length. For "a≠b", five
    // bytes of UTF-8, out gets "a?b", foreign gets 1 and the result is 3. Entries already in
    // foreign are kept, and no closing NUL is written.
    std::size_t n = 0;
    for (std::size_t i = 0; i < bytes.size(); ++n) {
        const std::int32_t ch = nextUtf8Char(bytes, i);
        const int byte = ch < 0 ? -1 : cp1251ByteOf(static_cast<char32_t>(ch));
        if (byte < 0)
            foreign.push_back(n);
        out[n] = byte < 0 ? '?' : static_cast<char>(byte);
    }
    return n;
}

// As in nextUtf8Char, i must be below text.size() on entry, so callers loop while it is.
std::int32_t nextUtf8(std::string_view text, std::size_t& i) noexcept {
    return nextUtf8Char(text, i);
}

namespace {

// An empty text means that the character is to be dropped, which is not the same as "?", the
// answer when nothing is near. Escapes are bytes of the code page: "\x97" is the dash U+2014.
struct Nearest {
    char32_t ch;
    const char* text; // Windows-1251
};
// Characters a table from another program often holds and the code page lacks, sorted by
// character; the Latin letters with marks that are one plain letter are in the strings
// below.
constexpr Nearest kNearest[] = {
    {0x00C6, "AE"},   {0x00D0, "D"},    {0x00D7, "x"},    {0x00D8, "O"},    {0x00DE, "Th"},
    {0x00DF, "ss"},   {0x00E6, "ae"},   {0x00F0, "d"},    {0x00F7, "/"},    {0x00F8, "o"},
    {0x00FE, "th"},   {0x0110, "D"},    {0x0111, "d"},    {0x0126, "H"},    {0x0127, "h"},
    {0x0131, "i"},    {0x0132, "IJ"},   {0x0133, "ij"},   {0x0138, "k"},    {0x013F, "L"},
    {0x0140, "l"},    {0x0141, "L"},    {0x0142, "l"},    {0x0149, "'n"},   {0x014A, "N"},
    {0x014B, "n"},    {0x0152, "OE"},   {0x0153, "oe"},   {0x0166, "T"},    {0x0167, "t"},
    {0x0192, "f"},    {0x02B9, "'"},    {0x02BA, "\""},   {0x02BB, "\x91"}, {0x02BC, "\x92"},
    {0x02C6, "^"},    {0x02DC, "~"},    {0x2000, " "},    {0x2001, " "},    {0x2002, " "},
    {0x2003, " "},    {0x2004, " "},    {0x2005, " "},    {0x2006, " "},    {0x2007, " "},
    {0x2008, " "},    {0x2009, " "},    {0x200A, " "},    {0x200B, ""},     {0x200C, ""},
    {0x200D, ""},     {0x2010, "-"},    {0x2011, "-"},    {0x2012, "-"},    {0x2015, "\x97"},
    {0x2016, "||"},   {0x2017, "_"},    {0x201B, "\x91"}, {0x201F, "\x93"}, {0x2024, "."},
    {0x2025, ".."},   {0x2027, "\xB7"}, {0x202F, "\xA0"}, {0x2032, "'"},    {0x2033, "\""},
    {0x2035, "'"},    {0x2036, "\""},   {0x2043, "-"},    {0x2044, "/"},    {0x205F, " "},
    {0x2060, ""},     {0x2190, "<-"},   {0x2191, "^"},    {0x2192, "->"},   {0x2193, "v"},
    {0x2194, "<->"},  {0x21D0, "<="},   {0x21D2, "=>"},   {0x21D4, "<=>"},  {0x2212, "-"},
    {0x2215, "/"},    {0x2219, "\xB7"}, {0x2260, "!="},   {0x2264, "<="},   {0x2265, ">="},
    {0x2500, "-"},    {0x27F5, "<-"},   {0x27F6, "->"},   {0x27F7, "<->"},  {0x3000, " "},
    {0x301D, "\x93"}, {0x301E, "\x94"}, {0xFE58, "\x97"}, {0xFE63, "-"},    {0xFEFF, ""},
    {0xFF02, "\""},   {0xFF07, "'"},    {0xFF0D, "-"},
};

// An entry added out of order would make the binary search miss characters without any sign of it;
// this stops the build instead.
static_assert(std::is_sorted(std::begin(kNearest), std::end(kNearest),
                             [](const Nearest& a, const Nearest& b) { return a.ch < b.ch; }));

// The plain letter of each character from U+00C0 (Latin-1's letters, Latin Extended-A and
// -B), and from U+1E00 (Latin Extended Additional); "?" where there is none.
constexpr std::string_view kLatinFromC0 =
    "AAAAAA?CEEEEIIII?NOOOOO??UUUUY??aaaaaa?ceeeeiiii?nooooo??uuuuy?y"
    "AaAaAaCcCcCcCcDd??EeEeEeEeEeGgGgGgGgHh??IiIiIiIiI???JjKk?LlLlLl?"
    "???NnNnNn???OoOoOo??RrRrRrSsSsSsSsTtTt??UuUuUuUuUuUuWwYyYZzZzZzs"
    "????????????????????????????????Oo?????????????Uu???????????????"
    "?????????????AaIiOoUuUuUuUuUu?AaAa????GgKkOoOo??j???Gg??NnAa????"
    "AaAaEeEeIiIiOoOoRrRrUuUuSsTt??Hh??????AaEeOoOoOoOoYy????????????"
    "????????????????";
// A letter's place in the string is its character's distance from the first one: U+1E02 is at
// place 2, "B". Each "?" also holds a place, so leaving one out would shift every letter after it.
constexpr std::string_view kLatinFrom1E00 =
    "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"
    "MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRrSsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"
    "WwWwWwWwWwXxXxYyZzZzZzhtwy?s????AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEe"
    "EeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOoUuUuUuUuUuUuUuYyYyYyYy??????";

} // namespace

// Meant for characters that cp1251ByteOf has refused: one the code page does have, such as U+0410,
// would give "?" here. The result points into constant data, so it stays valid after the call.
std::string_view nearestInCp1251(char32_t ch) noexcept {
    const auto it = std::lower_bound(std::begin(kNearest), std::end(kNearest), ch,
                                     [](const Nearest& n, char32_t c) { return n.ch < c; });
    // This table comes first because it has answers where the letter strings hold only "?", as for
    // U+00C6, "AE". Its text is returned even when empty, before an empty result can come to mean
    // "not in this string" below.
    if (it != std::end(kNearest) && it->ch == ch)
        return it->text;
    const auto letterIn = [ch](std::string_view letters, char32_t from) -> std::string_view {
        if (ch < from || ch - from >= letters.size())
            return {};
        // For U+00E9 the distance from U+00C0 is 41, where the string has "e". A "?" found here is
        // a final answer too.
        return letters.substr(ch - from, 1);
    };
    if (const std::string_view letter = letterIn(kLatinFromC0, 0xC0); !letter.empty())
        return letter;
    if (const std::string_view letter = letterIn(kLatinFrom1E00, 0x1E00); !letter.empty())
        return letter;
    return "?";
}

std::string utf16ToUtf8(std::string_view bytes) {
    bool bigEndian = false;
    if (bytes.starts_with("\xFF\xFE")) {
        bytes.remove_prefix(2);
    } else if (bytes.starts_with("\xFE\xFF")) {
        bigEndian = true;
        bytes.remove_prefix(2);
    }
    // Reads the two bytes at i as one unit, so i + 1 must lie within bytes; both the loop and the
    // test for a second surrogate see to that.
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t ch = unitAt(i);
        // A high surrogate counts only with a whole unit after it, which is why i + 3 must still
        // be inside.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // U+1F600. The extra step of two below skips the low half, which would otherwise
                // be read again as a lone one.
                ch = 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A joined pair is at least 0x10000, so only lone surrogates are caught. The unit after a
        // lone high one has not been consumed and is read in its own right next.
        if (ch >= 0xD800 && ch <= 0xDFFF)
            ch = 0xFFFD;
        appendUtf8(out, ch);
    }
    // The loop stops with i on the last byte when the length is odd, and on the size when it is
    // even.
    if (i < bytes.size())
        appendUtf8(out, 0xFFFD);
    return out;
}

} // namespace codepage
