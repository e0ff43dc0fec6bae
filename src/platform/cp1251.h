#pragma once
// The Windows-1251 code page of the catalog's texts. Each of its 256 bytes stands for one
// character; the byte 0x98, which the code page leaves unassigned, stands for U+0098, so
// that every byte of a catalog survives a round trip through text unchanged.
//
// A constant table, not the system's converter: Windows builds of Qt without ICU have no
// Windows-1251 decoder, and the core converts without Qt.

#include <cstddef>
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

// True when a file's bytes are UTF-8 rather than Windows-1251: they start with the UTF-8
// byte-order mark, or they are valid UTF-8 and hold a character of more than one byte.
// Windows-1251 text with letters beyond ASCII practically never is valid UTF-8: a letter
// followed by another (two bytes from 0xC0 up) is no UTF-8 sequence.
bool isUtf8Text(std::string_view bytes) noexcept;
// Such bytes as Windows-1251, one byte per character, into out (room for bytes.size());
// returns how many bytes it wrote. A leading byte-order mark is dropped. A character the
// code page lacks, or a byte that is not part of valid UTF-8, becomes "?" and its place in
// out is appended to foreign, in order.
std::size_t utf8ToCp1251(std::string_view bytes, char* out, std::vector<std::size_t>& foreign);

} // namespace codepage
