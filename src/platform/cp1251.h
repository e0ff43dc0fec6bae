#pragma once
// The Windows-1251 code page of the catalog's texts. Each of its 256 bytes stands for one
// character; the byte 0x98, which the code page leaves unassigned, stands for U+0098, so
// that every byte of a catalog survives a round trip through text unchanged.
//
// A constant table, not the system's converter: Windows builds of Qt without ICU have no
// Windows-1251 decoder, and the core converts without Qt.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace codepage {

// The character of one byte.
char32_t charOfCp1251(unsigned char byte) noexcept;
// The byte of one character, or -1 when the code page has none for it.
int cp1251ByteOf(char32_t ch) noexcept;

// Windows-1251 bytes to UTF-8 text.
std::string fromCp1251(std::string_view bytes);
// UTF-8 text to Windows-1251 bytes. A character the code page lacks, or a byte that is not
// part of valid UTF-8, becomes "?" and sets *ok to false (the result must then not be
// stored); *ok is true otherwise.
std::string toCp1251(std::string_view utf8, bool* ok = nullptr);

// The UTF-8 byte-order mark that some editors put before a file's text.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// What bytes are as UTF-8: valid or not, and if valid, how many characters they hold. Bytes
// beyond ASCII in Windows-1251 text are seldom valid UTF-8 (a letter followed by another,
// two bytes from 0xC0 up, is no UTF-8 sequence), but capitals followed by marks of the
// upper half ("ЕЁ", "В«") are, so validity alone cannot tell the two apart.
struct Utf8Reading {
    bool valid = true;
    std::size_t characters = 0; // when valid
};
Utf8Reading readAsUtf8(std::string_view bytes) noexcept;
// True when a file's bytes are UTF-16 text: they start with one of its byte-order marks,
// or their first LF is a character of two bytes, the other one NUL, and no character
// before it has a NUL where its low byte is (text in the code page's letters has none).
bool isUtf16Text(std::string_view bytes) noexcept;
// Such bytes as Windows-1251, one byte per character, into out (room for bytes.size());
// returns how many bytes it wrote. A leading byte-order mark is dropped. A character the
// code page lacks, or a byte that is not part of valid UTF-8, becomes "?" and its place in
// out is appended to foreign, in order.
std::size_t utf8ToCp1251(std::string_view bytes, char* out, std::vector<std::size_t>& foreign);

// The next character of UTF-8 text at i, advancing i past it; -1 for a byte that does not
// start a valid sequence (then i moves past that byte alone).
std::int32_t nextUtf8(std::string_view text, std::size_t& i) noexcept;

// The nearest Windows-1251 text for a character the code page lacks: a dash or minus of
// another kind "-", an arrow "->", a Latin letter with a mark the letter without it, quotes
// and spaces of other kinds their nearest kin, a character of no width nothing; "?" for
// any other.
std::string_view nearestInCp1251(char32_t ch) noexcept;

// UTF-16 bytes as UTF-8 text: little-endian unless a byte-order mark says otherwise (the
// mark is dropped). A lone surrogate, or an odd last byte, becomes U+FFFD.
std::string utf16ToUtf8(std::string_view bytes);

} // namespace codepage
