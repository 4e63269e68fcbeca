/*
 * Ties the account API to fixed expected values along the whole path from a mnemonic to a master
 * key, and from that key to a sub-account. The first test derives kMasterKey from kPhrase, and the
 * sub-account test starts from that same constant, so the two together cover the chain. A change
 * to any derivation step shows up here as different keys, which would mean different accounts for
 * the same phrase.
 */
#include "api/account/account.h"

#include <gtest/gtest.h>

#include "encoding/hex.h"
#include "support/failure.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

using testing::failure_of;

const std::string kPhrase =
    "hamster diagram private dutch cause delay private meat slide toddler razor book happy fancy gospel "
    "tennis maple dilemma loan word shrug inflict delay length";

// Worked out apart from the code under test with Python's hashlib, hmac and
// an independent Ed25519, from kPhrase and the username "alice".
const char* const kMasterKey =
    "17e4b5661796eeff8904550f8572289317ece7c1cc1316469f8f4c986c1ffd7b"
    "9f4c3aeac3e1713ffc21fa33707d09d57a2ece358d72111ef7c7658e7b33f2d5";
const char* const kMasterId = "CxcoAR634RtdmwTUKAWn16dMyqJ3Yp3BXXN6oDMHoWQw";
const char* const kIkSeed = "5da8f452ce9be34d5b812166abee1d46834a119172be176c6c70308cd18cf027";
const char* const kIkPub = "20ebf405fd723fb52454a5caf9648d829626cfc9ada961c0bfb84270b7054fce";
const char* const kSid = "731Wc937Yndndb7CbePvf3CuuQbkEpSJiQmCXttEg5i4";
const char* const kUidNoPassword = "JDmZAhYVeO6EJ5xkUc4T4GuFaN9pNzfx0Ess7wAvaHO8";
const char* const kUidWithPassword =
    "DsR9t7YhfX93hURMtvN4SYBtUx12suDT2wCxnkXWmcfu";  // "correct horse battery"

TEST(MasterAccount, GivesTheGoldenMasterKeyAndIdHoweverThePhraseIsSpelled) {
  std::string shouted;
  // Upper-cases the phrase and turns each space into a line feed, so one input tests both case and
  // separators.
  for (char c : kPhrase) shouted.push_back(c == ' ' ? '\n' : static_cast<char>(std::toupper(c)));
  for (const auto& words :
       {std::vector<std::string>{kPhrase}, std::vector<std::string>{"  " + shouted, "\t"}}) {
    // The second input is a list of two strings, the last a bare tab. It must add no word, so the
    // count stays at 24.
    const MasterAccountKeys keys = derive_master_account(words);
    EXPECT_EQ(hex_encode(keys.key), kMasterKey);
    EXPECT_EQ(keys.id, kMasterId);
  }
  // The count in the message is of words found, here one.
  EXPECT_EQ(failure_of([] { derive_master_account({"hamster"}); }), "需要 24 个助记词，当前 1 个");
}

TEST(MasterAccount, ValidateGivesTheListSpellingBack) {
  // "hamster " is 8 characters long, so substr(8) starts at "diagram" and only the first word
  // changes its case.
  const auto words = validate_mnemonic({"HAMSTER " + kPhrase.substr(8)});
  ASSERT_EQ(words.size(), 24u);
  EXPECT_EQ(words.front(), "hamster");
  EXPECT_EQ(words.back(), "length");
  EXPECT_EQ(validate_mnemonic(generate_mnemonic()).size(), 24u);
}

TEST(SubAccount, GivesTheGoldenKeysWithAndWithoutPassword) {
  // The 128 hex digits decode to the 64 bytes that a master seed must have.
  const Bytes master = *hex_decode(kMasterKey);
  const SubAccountKeys keys = derive_sub_account(
      {.master_seed = SecretBytes::copy_of(master), .username = " Alice ", .password = ""});
  EXPECT_EQ(keys.sid, kSid);
  EXPECT_EQ(keys.uid, kUidNoPassword);
  EXPECT_EQ(keys.username, "alice");
  EXPECT_EQ(hex_encode(keys.ik_pub), kIkPub);
  EXPECT_EQ(hex_encode(keys.ik_seed), kIkSeed);

  const SubAccountKeys with_password = derive_sub_account({.master_seed = SecretBytes::copy_of(master),
                                                           .username = "alice",
                                                           .password = "correct horse battery"});
  // The password moves uid to another value, while sid stays the one derived without a password.
  EXPECT_EQ(with_password.uid, kUidWithPassword);
  EXPECT_EQ(with_password.sid, kSid);
}

TEST(SubAccount, RefusesAShortMasterSeedAndNormalisesUsernames) {
  EXPECT_EQ(failure_of([] {
              derive_sub_account(
                  {.master_seed = SecretBytes::copy_of(Bytes(32, 0)), .username = "alice", .password = ""});
            }),
            "主种子长度不对");
  EXPECT_EQ(normalize_username(" Bob "), "bob");
}

}  // namespace
}  // namespace velaro::api
