/*
 * Tests how typed recovery phrases are read and how new ones are made. parse_mnemonic takes a list
 * of text fields, splits and normalises them into words, and then checks the count, the words and
 * the checksum in that order, stopping at the first failure. The tests compare the exact message,
 * so they also fix which failure is reported when several apply.
 */
#include "account/mnemonic.h"

#include <gtest/gtest.h>

#include "account/bip39.h"
#include "support/failure.h"

namespace velaro::account {
namespace VELARO_FILE_SCOPE {

using testing::failure_of;

// A phrase with a valid checksum. It repeats "private" and "delay", so duplicates must be
// accepted.
const std::vector<std::string> kPhrase = {"hamster", "diagram", "private", "dutch",   "cause", "delay",
                                          "private", "meat",    "slide",   "toddler", "razor", "book",
                                          "happy",   "fancy",   "gospel",  "tennis",  "maple", "dilemma",
                                          "loan",    "word",    "shrug",   "inflict", "delay", "length"};

std::string joined(const std::vector<std::string>& words, const std::string& separator) {
  std::string out;
  for (const auto& word : words) out += (out.empty() ? "" : separator) + word;
  return out;
}

TEST(ParseMnemonic, AcceptsAnySpacingCaseAndWidth) {
  // A field may hold one word, several or none. The separators include the ideographic space, the
  // no-break space and the Unicode line separator, which pasted text can contain.
  const std::vector<std::vector<std::string>> spellings = {
      kPhrase,
      {joined(kPhrase, " ")},
      {std::string("\t").append(joined(kPhrase, " \r\n")).append("\n")},
      {joined(kPhrase, "\u3000"), ""},
      {joined(kPhrase, "\u00A0\u2028")},
      {"HAMSTER Diagram", joined(std::vector<std::string>(kPhrase.begin() + 2, kPhrase.end()), "  ")},
      // full-width capitals become ASCII under NFKD, then lower case
      {"\uFF28\uFF21\uFF2D\uFF33\uFF34\uFF25\uFF32", joined({kPhrase.begin() + 1, kPhrase.end()}, " ")},
  };
  for (const auto& items : spellings) {
    SCOPED_TRACE(items.front());
    EXPECT_EQ(parse_mnemonic(items).words(), kPhrase);
  }
}

TEST(ParseMnemonic, CountsFirstThenLooksUpThenChecksTheChecksum) {
  auto with = [](std::size_t position, const std::string& word) {
    auto words = kPhrase;
    words[position] = word;
    return words;
  };
  // Words 5 and 10 are both wrong, and only the earlier one is reported.
  auto fifth_and_tenth = with(4, "bitcoin");
  fifth_and_tenth[9] = "ethereum";
  auto twenty_five = kPhrase;
  twenty_five.push_back("zoo");
  // Wrong in count and in its first word; the count must win.
  auto twenty_five_unknown = twenty_five;
  twenty_five_unknown[0] = "nope";

  struct Case {
    std::vector<std::string> items;
    std::string expected;
  };
  // A failed checksum cannot tell which word is wrong, so it is reported as word 1 even when, as
  // with "zoo" at the end, the last one was changed.
  const Case cases[] = {
      {{}, "需要 24 个助记词，当前 0 个"},
      {{"   ", "\n"}, "需要 24 个助记词，当前 0 个"},
      {{kPhrase.begin(), kPhrase.end() - 1}, "需要 24 个助记词，当前 23 个"},
      {twenty_five, "需要 24 个助记词，当前 25 个"},
      {twenty_five_unknown, "需要 24 个助记词，当前 25 个"},
      {with(0, "hamsters"), "第 1 个词不是有效的助记词"},
      {fifth_and_tenth, "第 5 个词不是有效的助记词"},
      {with(23, "nope"), "第 24 个词不是有效的助记词"},
      // every word from the list, but the last one breaks the checksum
      {with(23, "zoo"), "第 1 个词不是有效的助记词"},
      {std::vector<std::string>(24, "abandon"), "第 1 个词不是有效的助记词"},
      // Turkish dotted capital I lowers to "i" and a combining dot: not a list word
      {with(2, "PR\u0130VATE"), "第 3 个词不是有效的助记词"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(failure_of([&] { parse_mnemonic(c.items); }), c.expected);
  }
}

TEST(GenerateMnemonic, GivesTwentyFourListWordsThatPassTheCheck) {
  const Mnemonic made = generate_mnemonic();
  ASSERT_EQ(made.words().size(), kMnemonicWords);
  for (const auto& word : made.words()) EXPECT_TRUE(bip39_word_index(word)) << word;
  EXPECT_EQ(parse_mnemonic(made.words()).words(), made.words());
  // Two phrases drawn from 256 random bits do not coincide in practice, so equal ones would mean
  // the generator repeats itself.
  EXPECT_NE(generate_mnemonic().words(), made.words());
}

}  // namespace
}  // namespace velaro::account
