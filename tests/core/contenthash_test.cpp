// The hash that tells one content of the catalog file from another: XXH64, whole or in
// pieces alike.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/contenthash.h"

namespace {

TEST(ContentHash, IsXxh64WithSeedZero) {
    // The published values of XXH64 (seed 0), through every path of the tail and stripes.
    EXPECT_EQ(platform::contentHash(""), 0xEF46DB3751D8E999u);
    EXPECT_EQ(platform::contentHash("abc"), 0x44BC2CF5AD770999u);
    EXPECT_EQ(platform::contentHash("Nobody inspects the spammish repetition"), 0xFBCEA83C8A378BF1u);
}

TEST(ContentHash, PiecesOfAnySizeGiveTheHashOfTheWhole) {
    std::mt19937 random(18);
    for (int round = 0; round < 500; ++round) {
        std::string bytes(random() % 400, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        platform::ContentHasher hasher;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n = std::min<std::size_t>(random() % 80, bytes.size() - at);
            hasher.add(std::string_view(bytes).substr(at, n));
            at += n;
        }
        ASSERT_EQ(hasher.value(), platform::contentHash(bytes)) << bytes.size() << " bytes";
    }
    // One byte more, or one byte other, is another content.
    EXPECT_NE(platform::contentHash(std::string(1000, 'a')), platform::contentHash(std::string(1001, 'a')));
    EXPECT_NE(platform::contentHash("   1 film"), platform::contentHash("   1 filn"));
}

} // namespace
