// The Windows-1251 code page of the catalog's texts: every byte survives a round trip,
// and text the code page cannot hold is refused rather than stored wrong.

#include "platform/cp1251.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using codepage::fromCp1251;
using codepage::toCp1251;

TEST(CodePage, EveryByteRoundTripsThroughText) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string text = fromCp1251(all);
    bool ok = false;
    EXPECT_EQ(toCp1251(text, &ok), all);
    EXPECT_TRUE(ok);
    // Each byte is a character of its own: no two bytes read as the same one.
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            ASSERT_NE(codepage::charOfCp1251(static_cast<unsigned char>(a)),
                      codepage::charOfCp1251(static_cast<unsigned char>(b)))
                << a << " " << b;
}

struct Known {
    unsigned char byte;
    const char* utf8;
};

// The bytes whose characters are easiest to get wrong: the ends of the alphabet, the two
// letters outside its run, the typographic signs, and the one byte the code page leaves
// unassigned (read as U+0098, so that it is kept).
// clang-format off
const Known kKnown[] = {
    {0x41, "A"},        {0xC0, "А"},        {0xDF, "Я"},        {0xE0, "а"},
    {0xFF, "я"},        {0xA8, "Ё"},        {0xB8, "ё"},        {0xB9, "№"},
    {0x80, "Ђ"},        {0x88, "€"},        {0x96, "–"},        {0x97, "—"},
    {0xAB, "«"},        {0xBB, "»"},        {0xA5, "Ґ"},        {0xB4, "ґ"},
    {0xA0, "\u00A0"},   {0xAD, "\u00AD"},   {0x98, "\u0098"},   {0x99, "™"},
};
// clang-format on

TEST(CodePage, KnownBytesAndTheirCharacters) {
    for (const auto& k : kKnown) {
        SCOPED_TRACE(static_cast<int>(k.byte));
        EXPECT_EQ(fromCp1251(std::string(1, static_cast<char>(k.byte))), k.utf8);
        bool ok = false;
        EXPECT_EQ(toCp1251(k.utf8, &ok), std::string(1, static_cast<char>(k.byte)));
        EXPECT_TRUE(ok);
    }
}

struct Refused {
    const char* name;
    std::string utf8;
    std::string bytes;
};

// clang-format off
const Refused kRefused[] = {
    {"a Latin letter the code page lacks", "Peña", "Pe?a"},
    {"a Chinese character", "Фильм 日", "\xD4\xE8\xEB\xFC\xEC ?"},
    {"a character beyond U+FFFF", "A\xF0\x9F\x8E\xAC" "B", "A?B"},
    {"a lone continuation byte", "A\x80" "B", "A?B"},
    {"a sequence cut short", "A\xD0", "A?"},
    {"an overlong spelling of a slash", "A\xC0\xAF" "B", "A??B"},
    {"an encoded surrogate", "A\xED\xA0\x80" "B", "A???B"},
};
// clang-format on

TEST(CodePage, TextWithoutABytePutsAQuestionMarkAndSaysSo) {
    for (const auto& r : kRefused) {
        SCOPED_TRACE(r.name);
        bool ok = true;
        EXPECT_EQ(toCp1251(r.utf8, &ok), r.bytes);
        EXPECT_FALSE(ok);
    }
}

} // namespace
