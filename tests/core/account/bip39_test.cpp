/*
 * Tests the BIP39 word list and the conversions between entropy, words and seed, against the
 * published vectors and a few broken phrases.
 */
#include "account/bip39.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "encoding/hex.h"
#include "support/vectors.h"

namespace velaro::account {
namespace VELARO_FILE_SCOPE {

std::vector<std::string> split(const std::string& phrase) {
  std::istringstream in(phrase);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(Bip39, TheEnglishListIsSortedSoItCanBeSearched) {
  EXPECT_EQ(kBip39English.front(), "abandon");
  EXPECT_EQ(kBip39English.back(), "zoo");
  EXPECT_TRUE(std::is_sorted(kBip39English.begin(), kBip39English.end()));
  // Sorted order still allows equal neighbours; finding none means each word has exactly one
  // index.
  EXPECT_EQ(std::adjacent_find(kBip39English.begin(), kBip39English.end()), kBip39English.end());
  EXPECT_EQ(bip39_word_index("zoo"), 2047);
  EXPECT_EQ(bip39_word_index("Zoo"), std::nullopt);
  // The lookup needs the whole word in lower case, so a prefix of a listed word finds nothing.
  EXPECT_EQ(bip39_word_index("zo"), std::nullopt);
}

TEST(Bip39, PassesTheReferenceVectors) {
  VELARO_REQUIRE_VECTORS();
  const auto vectors = testing::load_vectors("bip39/vectors-english.json").at("english");
  ASSERT_FALSE(vectors.empty());
  // Each vector holds the entropy, the phrase and the seed in that order; the seeds were made with
  // the passphrase TREZOR.
  for (const auto& v : vectors) {
    const Bytes entropy = testing::hex(v.at(0).get<std::string>());
    const auto phrase = v.at(1).get<std::string>();
    SCOPED_TRACE(phrase);
    EXPECT_EQ(bip39_words(entropy), split(phrase));
    const auto back = bip39_entropy(split(phrase));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->to_bytes(), entropy);
    EXPECT_EQ(hex_encode(bip39_seed(phrase, "TREZOR")), v.at(2).get<std::string>());
  }
}

TEST(Bip39, RefusesWrongChecksumsCountsAndWords) {
  // 24 words carry 11 bits each, 264 in all: 256 of entropy and 8 of checksum, which sit in the
  // last word.
  std::vector<std::string> words(24, "abandon");
  words.back() = "art";
  EXPECT_TRUE(bip39_entropy(words));
  words.back() = "abandon";  // the checksum of all-zero entropy is "art"'s last bits
  EXPECT_FALSE(bip39_entropy(words));
  // 13 is not a multiple of three; 27 is, but exceeds the longest phrase of 24 words.
  EXPECT_FALSE(bip39_entropy(std::vector<std::string>(13, "abandon")));
  EXPECT_FALSE(bip39_entropy(std::vector<std::string>(27, "abandon")));
  words.back() = "nope";
  EXPECT_FALSE(bip39_entropy(words));
}

}  // namespace
}  // namespace velaro::account
